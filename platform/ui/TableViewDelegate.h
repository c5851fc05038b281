#pragma once

#include "platform/core/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <QtGlobal>

namespace platform {

class TableView;

// What a table asks about layout and tells about selection. Every requirement has a default; the
// table holds its delegate weakly. It is also the table's scroll-view delegate.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // A row's height; TableView::automaticDimension sizes the row from its cell's layout. The
    // default gives the table's rowHeight().
    virtual qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
    // Heights of a section's header and footer; the default is the title's height when the data
    // source gives a title, else 0.
    virtual qreal tableViewHeightForHeaderInSection(TableView *tableView, int section);
    virtual qreal tableViewHeightForFooterInSection(TableView *tableView, int section);
    virtual void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
    {
        (void)tableView, (void)indexPath;
    }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
    {
        (void)tableView, (void)indexPath;
    }
};

} // namespace platform
