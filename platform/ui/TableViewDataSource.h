#pragma once

#include "platform/core/IndexPath.h"
#include "platform/ui/WeakTarget.h"

#include <QString>

#include <optional>

namespace platform {

class TableView;
class TableViewCell;

// Where a table gets its rows from. The table holds it weakly (it never owns its data source).
class TableViewDataSource : public WeakTarget {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView *tableView)
    {
        (void)tableView;
        return 1;
    }
    virtual int tableViewNumberOfRowsInSection(TableView *tableView, int section) = 0;
    // The cell for a row that comes on screen; normally one from dequeueReusableCell(). The table
    // takes the cell as its child.
    virtual TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) = 0;
    virtual std::optional<QString> tableViewTitleForHeaderInSection(TableView *tableView, int section)
    {
        (void)tableView, (void)section;
        return std::nullopt;
    }
    virtual std::optional<QString> tableViewTitleForFooterInSection(TableView *tableView, int section)
    {
        (void)tableView, (void)section;
        return std::nullopt;
    }
};

} // namespace platform
