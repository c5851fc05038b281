#pragma once

#include "platform/ui/TableViewDataSource.h"

#include <functional>

namespace ck {

class GridModel;

// The grid screen's table: one row per entered grid row, showing its text, each with a control
// that removes it. Reads the screen's grid model, which outlives it (both belong to the screen).
class GridDataSource : public platform::TableViewDataSource {
public:
    using RemoveRow = std::function<void(std::size_t row)>;

    GridDataSource(const GridModel &model, RemoveRow removeRow) : m_model(model), m_removeRow(std::move(removeRow)) {}

    int tableViewNumberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                            const platform::IndexPath &indexPath) override;

private:
    const GridModel &m_model;
    RemoveRow m_removeRow;
};

} // namespace ck
