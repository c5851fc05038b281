// The table's rows on screen, scrolling to a row, and selection.
#include "platform/ui/TableView.h"
#include "platform/ui/VisibleCells.h"

#include <algorithm>

namespace platform {

namespace {
bool contains(const std::vector<IndexPath> &list, const IndexPath &indexPath)
{
    return std::find(list.begin(), list.end(), indexPath) != list.end();
}
} // namespace

QRectF TableView::rectForRow(const IndexPath &indexPath) const
{
    // The query is const for callers, but pending changes must be laid out first or m_layout would
    // answer with old positions.
    const_cast<TableView *>(this)->layoutIfNeeded();
    // A row that does not exist gives an empty rectangle.
    if (!m_layout->contains(indexPath))
        return {};
    return QRectF(0, m_layout->rowTop(indexPath), viewport()->width(), m_layout->rowHeight(indexPath));
}

QRectF TableView::rectForTableFooterView() const
{
    const_cast<TableView *>(this)->layoutIfNeeded();
    if (!m_footerView)
        return {};
    return QRectF(0, m_layout->footerViewTop(), viewport()->width(), m_layout->footerViewHeight());
}

void TableView::scrollToRow(const IndexPath &indexPath, ScrollPosition position, bool animated)
{
    layoutIfNeeded();
    if (!m_layout->contains(indexPath)) {
        qWarning("platform/ui: no row %d in section %d to scroll to", indexPath.row, indexPath.section);
        return;
    }
    // A self-sizing row is measured first, so that the scroll ends where the row really is.
    TableLayout::Row &row = m_layout->sections()[indexPath.section].rows[indexPath.row];
    if (row.automatic && !row.measured) {
        QPointer<TableViewCell> &cell = m_cells[indexPath];
        if (!cell)
            cell = makeCell(indexPath);
        if (cell) {
            row.height = measure(cell);
            row.measured = true;
            // The measured height changes the content's size, which has to be current before the
            // offset is worked out and set.
            updateContentSize();
        }
    }
    // Read only after the measuring above, so the rectangle has the row's real height.
    const QRectF rect = rectForRow(indexPath);
    const QMarginsF inset = contentInset();
    const qreal visible = boundsSize().height();
    QPointF target = contentOffset();
    switch (position) {
    case ScrollPosition::Top:
        // The row's top lands just below the top inset: a row at 440 with an inset of 64 gives
        // offset 376.
        target.setY(rect.top() - inset.top());
        break;
    case ScrollPosition::Bottom:
        // The row's bottom lands just above the bottom inset: bottom 900, 600 visible and an inset
        // of 50 give offset 350.
        target.setY(rect.bottom() - visible + inset.bottom());
        break;
    case ScrollPosition::Middle:
        // Centres the row between the insets, not in the whole viewport. With centre 1000, 600
        // visible and insets of 64 and 36, the free height is 500 and the offset 1000 - 250 - 64 =
        // 686.
        target.setY(rect.center().y() - (visible - inset.top() - inset.bottom()) / 2 - inset.top());
        break;
    case ScrollPosition::None:
        // None names no place for the row, so `target` stays unused and scrollRectToVisible()
        // picks the offset.
        scrollRectToVisible(rect, animated);
        layoutCells(false);
        return;
    }
    setContentOffset(target, animated);
    layoutCells(false);
}

std::optional<IndexPath> TableView::indexPathForCell(const QWidget *cell) const
{
    return VisibleCells<TableViewCell>::indexPathForCell(m_cells, cell);
}

TableViewCell *TableView::cellForRow(const IndexPath &indexPath) const
{
    return VisibleCells<TableViewCell>::cellAt(m_cells, indexPath);
}

std::vector<TableViewCell *> TableView::visibleCells() const
{
    return VisibleCells<TableViewCell>::cells(m_cells);
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    return VisibleCells<TableViewCell>::indexPaths(m_cells);
}

void TableView::setAllowsSelection(bool allows)
{
    m_allowsSelection = allows;
    if (!allows) {
        // The loop runs over a sorted copy, since deselectRow() erases from m_selected.
        for (const IndexPath &indexPath : indexPathsForSelectedRows())
            deselectRow(indexPath, false);
    }
}

// Turning this off keeps rows already selected; the extra ones go at the next selectRow() or tap.
void TableView::setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (m_selected.empty())
        return std::nullopt;
    // m_selected is in order of selection, so this gives the first row in the table, not the one
    // selected last.
    return *std::min_element(m_selected.begin(), m_selected.end());
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    std::vector<IndexPath> rows = m_selected;
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TableView::selectRow(const IndexPath &indexPath, bool animated, ScrollPosition position)
{
    layoutIfNeeded();
    // A row that does not exist is ignored, and the present selection stays.
    if (!m_layout->contains(indexPath))
        return;
    if (!m_allowsMultipleSelection) {
        // A copy, because deselectRow() changes m_selected during the loop.
        for (const IndexPath &other : std::vector<IndexPath>(m_selected)) {
            if (other != indexPath)
                deselectRow(other, animated);
        }
    }
    if (!contains(m_selected, indexPath))
        m_selected.push_back(indexPath);
    // A row off screen has no cell to mark; its selection is held in m_selected alone.
    if (TableViewCell *cell = cellForRow(indexPath))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRow(indexPath, position, animated);
}

void TableView::deselectRow(const IndexPath &indexPath, bool animated)
{
    // Erasing by value makes this harmless for a row that is not selected.
    m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), indexPath), m_selected.end());
    if (TableViewCell *cell = cellForRow(indexPath))
        cell->setSelected(false, animated);
}

void TableView::cellTapped(TableViewCell *cell)
{
    if (!m_allowsSelection)
        return;
    const std::optional<IndexPath> indexPath = indexPathForCell(cell);
    // A cell that is leaving has no index path any more, so a tap on it does nothing.
    if (!indexPath)
        return;
    // Only with multiple selection does a second tap deselect. Otherwise the row stays selected
    // and the delegate is told of the selection again.
    if (m_allowsMultipleSelection && contains(m_selected, *indexPath)) {
        deselectRow(*indexPath, true);
        if (TableViewDelegate *delegate = m_delegate.get())
            delegate->tableViewDidDeselectRowAtIndexPath(this, *indexPath);
        return;
    }
    if (!m_allowsMultipleSelection) {
        for (const IndexPath &other : std::vector<IndexPath>(m_selected)) {
            if (other == *indexPath)
                continue;
            deselectRow(other, true);
            // The delegate is held weakly and may go away during a callback, so it is fetched anew
            // for each call.
            if (TableViewDelegate *delegate = m_delegate.get())
                delegate->tableViewDidDeselectRowAtIndexPath(this, other);
        }
    }
    if (!contains(m_selected, *indexPath))
        m_selected.push_back(*indexPath);
    cell->setSelected(true, true);
    if (TableViewDelegate *delegate = m_delegate.get())
        delegate->tableViewDidSelectRowAtIndexPath(this, *indexPath);
}

} // namespace platform
