/*
 * Default heights for a table without special wishes: rows take the table's own row height, and a
 * section's header or footer gets a band sized from its title's font.
 */
#include "platform/ui/TableViewDelegate.h"

#include "platform/ui/TableView.h"

#include <QFontMetrics>

namespace platform {

namespace {
// A section title's band: the title's line and a margin above and below.
qreal titleHeight(TableView *tableView, const std::optional<QString> &title)
{
    // An empty title counts as none, so no 16-pixel band is left standing.
    if (!title || title->isEmpty())
        return 0;
    return QFontMetrics(tableView->font()).height() + 16;
}
} // namespace

qreal TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    (void)indexPath;
    return tableView->rowHeight();
}

qreal TableViewDelegate::tableViewHeightForHeaderInSection(TableView *tableView, int section)
{
    // Titles come from the data source, so without one the height is 0.
    TableViewDataSource *source = tableView->dataSource();
    return source ? titleHeight(tableView, source->tableViewTitleForHeaderInSection(tableView, section)) : 0;
}

qreal TableViewDelegate::tableViewHeightForFooterInSection(TableView *tableView, int section)
{
    TableViewDataSource *source = tableView->dataSource();
    return source ? titleHeight(tableView, source->tableViewTitleForFooterInSection(tableView, section)) : 0;
}

} // namespace platform
