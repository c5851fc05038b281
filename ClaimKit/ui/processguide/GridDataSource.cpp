/*
 * Reads the grid model anew on each call and stores no rows itself, so a change to the model shows
 * only once the table is reloaded.
 */
#include "ClaimKit/ui/processguide/GridDataSource.h"

#include "ClaimKit/processguide/grid/GridModel.h"
#include "ClaimKit/ui/processguide/GridTableViewCell.h"
#include "platform/core/FatalError.h"
#include "platform/ui/TableView.h"


namespace ck {

int GridDataSource::tableViewNumberOfRowsInSection(platform::TableView *, int)
{
    return int(m_model.table().values().size());
}

platform::TableViewCell *GridDataSource::tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                                        const platform::IndexPath &indexPath)
{
    // The cast gives null for a cell of another class too, so a wrong registration also ends in
    // the fatal error.
    auto *cell = qobject_cast<GridTableViewCell *>(tableView->dequeueReusableCell(GridTableViewCell::reuseIdentifier(), indexPath));
    if (!cell)
        platform::fatalError(QStringLiteral("No cell to work with"));
    const std::vector<QString> &rows = m_model.table().values();
    const std::size_t row = std::size_t(indexPath.row);
    cell->titleLabel()->setText(row < rows.size() ? rows[row] : QString());
    cell->setObjectName(QStringLiteral("gridRow-%1").arg(indexPath.row));
    // The index is captured by value: the action keeps the row the cell was filled for until the
    // cell is filled again.
    cell->setRemoveAction([remove = m_removeRow, row] { remove(row); });
    return cell;
}

} // namespace ck
