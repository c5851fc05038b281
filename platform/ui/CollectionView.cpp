/*
 * Shows items in a scrolling layout, or as a paged carousel, with widgets only for the items in
 * view. Property changes mark the content for reload; a reload asks the data source and delegate
 * for counts and sizes, prepares the layout, and layoutCells() then recycles cells that left the
 * view, fetches missing ones and places them. m_cells maps the items in view to their widgets, and
 * selection, taps and focus handling work through it. When paging, the carousel itself holds the
 * keyboard focus during a turn and passes it to the card in front once scrolling rests.
 */
#include "platform/ui/CollectionView.h"
#include "platform/ui/KeyboardWithheld.h"
#include "platform/ui/VisibleCells.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {
// Set on a cell the first time it is placed here. Cells are reused, so without this mark each
// reuse would connect the tap handler once more.
const char *const kManagedProperty = "platformCollectionCell";
}

CollectionView::CollectionView(FlowLayout::ScrollDirection direction, QWidget *parent)
    : ScrollView(parent)
    , m_direction(direction)
{
    // layoutCells() leaves the page and the focus alone while a scroll runs, so both are caught up
    // here. The page goes first: listeners of currentPageChanged have run before the focus moves.
    connect(this, &ScrollView::didEndScrolling, this, [this] {
        checkPage();
        keysToTheCardInFront();
    });
}

CollectionView::~CollectionView() = default;

void CollectionView::setDataSource(CollectionViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    m_needsReload = true;
    if (isVisible()) // a hidden view loads when it shows, at its real size
        layoutContent();
}

void CollectionView::setDelegate(CollectionViewDelegate *delegate)
{
    m_delegate = delegate;
    // The same object also serves as the scroll view's delegate, so this replaces one set through
    // setScrollViewDelegate().
    setScrollViewDelegate(delegate);
    m_needsReload = true;
    if (isVisible())
        layoutContent();
}

void CollectionView::setScrollDirection(FlowLayout::ScrollDirection direction)
{
    m_direction = direction;
    m_needsReload = true;
    if (isVisible())
        layoutContent();
}

// An empty size reads as the current bounds, so the answer then changes with each resize.
QSizeF CollectionView::itemSize() const { return m_itemSize.isEmpty() ? boundsSize() : m_itemSize; }

void CollectionView::setItemSize(const QSizeF &size)
{
    m_itemSize = size;
    m_needsReload = true;
    if (isVisible())
        layoutContent();
}

void CollectionView::setSectionInset(const QMarginsF &inset)
{
    m_sectionInset = inset;
    m_needsReload = true;
    if (isVisible())
        layoutContent();
}

void CollectionView::setMinimumLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    m_needsReload = true;
    if (isVisible())
        layoutContent();
}

void CollectionView::setMinimumInteritemSpacing(qreal spacing)
{
    m_interitemSpacing = spacing;
    m_needsReload = true;
    if (isVisible())
        layoutContent();
}

void CollectionView::registerClass(const QString &identifier, ReusePool::Factory factory)
{
    m_pool.registerFactory(identifier, std::move(factory));
}

void CollectionView::registerNib(const QString &nibName, const QString &identifier)
{
    m_pool.registerNib(nibName, identifier);
}

CollectionViewCell *CollectionView::dequeueReusableCell(const QString &identifier, const IndexPath &indexPath)
{
    // During a reload an item gets back the cell it had, when that cell is free for it.
    const auto before = m_cellsBeforeReload.find(indexPath);
    // A cell deleted since the reload began reads as null here, which leaves the pool without a
    // preference.
    const CollectionViewCell *preferred = before != m_cellsBeforeReload.end() ? before->second.data() : nullptr;
    ReusableView *view = m_pool.dequeue(identifier, viewport(), preferred);
    auto *cell = qobject_cast<CollectionViewCell *>(view);
    if (!cell) {
        // Two failures end here: no view for the identifier, or a view that is not a collection
        // cell, which is released first.
        if (view)
            view->deleteLater();
        fatalError(QStringLiteral("Unable to dequeue UICollectionViewCell with reuseidentifier ") + identifier);
    }
    return cell;
}

void CollectionView::prepareLayout()
{
    std::vector<FlowLayout::SectionMetrics> sections;
    CollectionViewDataSource *source = m_dataSource.get();
    if (source) {
        // One shared instance answers for every collection view without a delegate, giving the
        // base class's insets, spacing and sizes.
        static CollectionViewDelegate defaults;
        CollectionViewDelegate *delegate = m_delegate.get() ? m_delegate.get() : &defaults;
        // A negative count is taken as zero; passed to resize() it would turn into a huge unsigned
        // size.
        const int count = std::max(0, source->numberOfSectionsInCollectionView(this));
        sections.resize(count);
        for (int s = 0; s < count; ++s) {
            FlowLayout::SectionMetrics &section = sections[s];
            section.inset = delegate->collectionViewInsetForSectionAtIndex(this, s);
            section.lineSpacing = delegate->collectionViewMinimumLineSpacingForSectionAtIndex(this, s);
            section.interitemSpacing = delegate->collectionViewMinimumInteritemSpacingForSectionAtIndex(this, s);
            const int items = std::max(0, source->collectionViewNumberOfItemsInSection(this, s));
            for (int i = 0; i < items; ++i)
                section.itemSizes.push_back(delegate->collectionViewSizeForItemAtIndexPath(this, IndexPath{s, i}));
        }
    }
    // Kept so that layoutContent() can tell whether the sizes just asked for still belong to the
    // view's current bounds.
    m_preparedBounds = boundsSize();
    m_layout.prepare(m_direction, m_preparedBounds, sections);
    setContentSize(m_layout.contentSize());
}

void CollectionView::reloadData()
{
    // Every cell goes back to the pool, but each item that is on screen again asks for a cell with
    // the one it had: its view (and what the view holds, a loaded page) stays where it was.
    m_cellsBeforeReload = m_cells;
    for (auto &[indexPath, cell] : m_cells) {
        if (cell)
            recycle(cell);
    }
    m_cells.clear();
    // The selection does not survive a reload, and the delegate gets no deselect call for it.
    m_selected.clear();
    // Cleared before the data source is asked: if it calls back into a query such as
    // numberOfSections(), layoutIfNeeded() would otherwise start a second reload inside this one.
    m_needsReload = false;
    prepareLayout();
    layoutCells();
    m_cellsBeforeReload.clear();
}

void CollectionView::layoutIfNeeded()
{
    if (m_needsReload)
        reloadData();
}

void CollectionView::layoutContent()
{
    if (m_needsReload) {
        reloadData();
        return;
    }
    // New bounds alone ask for the item sizes again but keep the cells and the selection.
    if (boundsSize() != m_preparedBounds)
        prepareLayout();
    layoutCells();
}

void CollectionView::resizeEvent(QResizeEvent *event)
{
    // Item sizes may follow the bounds (a carousel's cards do), and the page's length with them: the
    // old offset stands between two pages of the new size, whether or not it rounds to the same
    // page. The page in front stays in front, standing where it stood.
    const int page = m_page;
    // The page was read before this call, so whatever ending the animation does to the offset or
    // to m_page, the page to return to stays the same.
    finishScrollAnimation();
    {
        // Under this guard checkPage() reports nothing and layoutCells() only places cells, so
        // offsets passed through on the way cause no page change and no focus move. With pages 300
        // long, page 2 stands at 600; once pages are 500 long that offset is 1.2 pages and would
        // read as page 1, so the view goes to 1000.
        QScopedValueRollback<bool> resizing(m_resizing, true);
        ScrollView::resizeEvent(event);
        if (isPagingEnabled() && !isDragging())
            scrollToPage(page, false);
    }
    // Run once more with the guard released, since passes under it skip withholding the keys and
    // checking the page.
    layoutCells();
}

int CollectionView::numberOfSections() const
{
    const_cast<CollectionView *>(this)->layoutIfNeeded();
    CollectionViewDataSource *source = m_dataSource.get();
    return source ? source->numberOfSectionsInCollectionView(const_cast<CollectionView *>(this)) : 0;
}

int CollectionView::numberOfItemsInSection(int section) const
{
    const_cast<CollectionView *>(this)->layoutIfNeeded();
    CollectionViewDataSource *source = m_dataSource.get();
    return source ? source->collectionViewNumberOfItemsInSection(const_cast<CollectionView *>(this), section) : 0;
}

QRectF CollectionView::frameForItem(const IndexPath &indexPath) const
{
    // Loads pending changes first; the layout would otherwise answer with frames from before them.
    const_cast<CollectionView *>(this)->layoutIfNeeded();
    return m_layout.frameForItem(indexPath);
}

void CollectionView::layoutCells()
{
    // Fetching a cell runs the data source's code, which may lead back here; a nested pass would
    // change m_cells while this one walks it.
    if (m_inLayout)
        return;
    QScopedValueRollback<bool> guard(m_inLayout, true);
    const QRectF visible(contentOffset(), boundsSize());
    const std::vector<IndexPath> items = m_layout.itemsIn(visible);
    const std::set<IndexPath> onScreen(items.begin(), items.end());
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        // An entry goes when its item has left the view or its widget was deleted elsewhere; a
        // deleted one has nothing to recycle.
        if (!onScreen.count(it->first) || !it->second) {
            if (it->second)
                recycle(it->second);
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    CollectionViewDataSource *source = m_dataSource.get();
    // Half a pixel of slack on each side, so a page resting 0.3 off its place still counts as
    // wholly in view.
    const QRectF inView = QRectF(QPointF(0, 0), boundsSize()).adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const IndexPath &indexPath : items) {
        // Creates an empty entry for an item new in view. If the data source gives no cell, the
        // entry is skipped below, and the next pass erases it and asks again.
        QPointer<CollectionViewCell> &cell = m_cells[indexPath];
        if (!cell && source) {
            cell = source->collectionViewCellForItemAtIndexPath(this, indexPath);
            if (cell) {
                if (cell->parentWidget() != viewport())
                    cell->setParent(viewport());
                if (!cell->property(kManagedProperty).toBool()) {
                    cell->setProperty(kManagedProperty, true);
                    trackDrags(cell);
                    QPointer<CollectionViewCell> tapped(cell);
                    // The handler holds the cell and not its index path, because a reused cell
                    // later stands for another item; cellTapped() looks the item up at the time of
                    // the tap.
                    connect(cell, &ReusableView::tapped, this, [this, tapped] {
                        if (tapped)
                            cellTapped(tapped);
                    });
                }
                // Set in both directions, as a reused cell may still look the way its previous
                // item did.
                cell->setSelected(std::find(m_selected.begin(), m_selected.end(), indexPath) != m_selected.end());
            }
        }
        if (!cell)
            continue;
        // From content to viewport coordinates: an item at x 640 with the offset at 600 is placed
        // at 40.
        const QRectF frame = m_layout.frameForItem(indexPath).translated(-contentOffset());
        cell->setGeometry(frame.toAlignedRect());
        cell->show();
        if (m_resizing)
            continue;
        // A carousel's neighbours show at its edges, and a page turning is in view only in part:
        // the keys reach only the page that is wholly in view, as the customer sees it in front.
        const bool withheld = isPagingEnabled() && !inView.contains(frame);
        // Comes before the withholding, so that m_keysFrom records the control that had the focus.
        if (withheld)
            holdKeysFrom(cell);
        KeyboardWithheld::withhold(cell, withheld);
    }
    if (!isScrollAnimating() && !isDragging() && !m_resizing) {
        checkPage();
        keysToTheCardInFront();
    }
}

void CollectionView::holdKeysFrom(CollectionViewCell *cell)
{
    // The carousel, not the window, holds them for the turn: the arrow keys reach it, as they
    // reached it from the card, and it hands them on once the turn has come to rest. A carousel
    // that is withheld itself (under a presented screen) leaves them to the window.
    QWidget *focused = window()->focusWidget();
    // Only a focus on this cell or inside it is moved. isAncestorOf() does not count the widget
    // itself, hence the two tests.
    if (!focused || !(focused == cell || cell->isAncestorOf(focused)) || KeyboardWithheld::isWithheld(this))
        return;
    m_keysFrom = focused;
    setFocus(Qt::OtherFocusReason);
}

void CollectionView::keysToTheCardInFront()
{
    // Acts only while the carousel itself holds the focus, so one that has gone elsewhere in the
    // meantime is left alone.
    if (!isPagingEnabled() || window()->focusWidget() != this)
        return;
    CollectionViewCell *front = nullptr;
    for (const auto &[indexPath, cell] : m_cells) {
        if (cell && !KeyboardWithheld::isWithheld(cell))
            front = cell;
    }
    if (!front)
        return;
    // Taken out at once, so a remembered control serves for one turn only. Say a field in card 1
    // had the keys: if card 1 comes to rest in front again, the field gets them back; if card 2
    // does, card 2 itself gets them.
    QWidget *had = m_keysFrom;
    m_keysFrom = nullptr;
    // The control that had them, when its card is the one in front again; else the card's face,
    // from which Tab reaches its controls and the arrows turn on.
    QWidget *to = had && front->isAncestorOf(had) && had->isVisibleTo(front) && had->isEnabled() ? had : front;
    to->setFocus(Qt::OtherFocusReason);
}

void CollectionView::recycle(CollectionViewCell *cell) { m_pool.enqueue(cell); }

void CollectionView::scrollToItem(const IndexPath &indexPath, ScrollPosition position, bool animated)
{
    layoutIfNeeded();
    if (!m_layout.contains(indexPath))
        return;
    const QRectF frame = m_layout.frameForItem(indexPath);
    const QSizeF bounds = boundsSize();
    // Starting from the current offset leaves the other axis as it is. To centre an item 200 wide
    // at x 600 in bounds 300 wide, x becomes 700 - 150 = 550.
    QPointF target = contentOffset();
    switch (position) {
    case ScrollPosition::Left:
        target.setX(frame.left());
        break;
    case ScrollPosition::CenteredHorizontally:
        target.setX(frame.center().x() - bounds.width() / 2);
        break;
    case ScrollPosition::Right:
        target.setX(frame.right() - bounds.width());
        break;
    case ScrollPosition::Top:
        target.setY(frame.top());
        break;
    case ScrollPosition::CenteredVertically:
        target.setY(frame.center().y() - bounds.height() / 2);
        break;
    case ScrollPosition::Bottom:
        target.setY(frame.bottom() - bounds.height());
        break;
    case ScrollPosition::None:
        scrollRectToVisible(frame, animated);
        return;
    }
    setContentOffset(target, animated);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const QWidget *cell) const
{
    return VisibleCells<CollectionViewCell>::indexPathForCell(m_cells, cell);
}

CollectionViewCell *CollectionView::cellForItem(const IndexPath &indexPath) const
{
    return VisibleCells<CollectionViewCell>::cellAt(m_cells, indexPath);
}

std::vector<CollectionViewCell *> CollectionView::visibleCells() const
{
    return VisibleCells<CollectionViewCell>::cells(m_cells);
}

// Sorted by item; a collection view has one section here.
std::vector<IndexPath> CollectionView::visibleIndexPaths() const
{
    return VisibleCells<CollectionViewCell>::indexPaths(m_cells);
}

void CollectionView::selectItem(const IndexPath &indexPath, bool animated)
{
    // Keeps the list free of duplicates. An item out of view has no cell yet and gets its selected
    // look when layoutCells() fetches one. The delegate is not told; only taps are reported.
    if (std::find(m_selected.begin(), m_selected.end(), indexPath) == m_selected.end())
        m_selected.push_back(indexPath);
    if (CollectionViewCell *cell = cellForItem(indexPath))
        cell->setSelected(true, animated);
}

void CollectionView::deselectItem(const IndexPath &indexPath, bool animated)
{
    m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), indexPath), m_selected.end());
    if (CollectionViewCell *cell = cellForItem(indexPath))
        cell->setSelected(false, animated);
}

void CollectionView::cellTapped(CollectionViewCell *cell)
{
    const std::optional<IndexPath> indexPath = indexPathForCell(cell);
    if (!indexPath)
        return;
    // Walks a copy, since deselectItem() erases from m_selected and the delegate's callback may
    // change it too.
    for (const IndexPath &other : std::vector<IndexPath>(m_selected)) {
        if (other == *indexPath)
            continue;
        deselectItem(other, true);
        if (CollectionViewDelegate *delegate = m_delegate.get())
            delegate->collectionViewDidDeselectItemAtIndexPath(this, other);
    }
    selectItem(*indexPath, true);
    // Read again for each callback, because an earlier one may have replaced the delegate. A tap
    // on an item already selected is reported as well.
    if (CollectionViewDelegate *delegate = m_delegate.get())
        delegate->collectionViewDidSelectItemAtIndexPath(this, *indexPath);
}

int CollectionView::currentPage() const
{
    const QSizeF page = pageSize();
    const bool horizontal = m_direction == FlowLayout::ScrollDirection::Horizontal;
    const qreal length = horizontal ? page.width() : page.height();
    if (length <= 0)
        return 0;
    const qreal position = horizontal ? contentOffset().x() : contentOffset().y();
    // Rounds to the nearest page: with pages 300 long, 449 is page 1 and 450 is page 2. Pulled
    // back to -200 the division rounds to -1, which is held at 0.
    return std::max(0, static_cast<int>(std::lround(position / length)));
}

int CollectionView::numberOfPages() const
{
    const QSizeF page = pageSize();
    const bool horizontal = m_direction == FlowLayout::ScrollDirection::Horizontal;
    const qreal length = horizontal ? page.width() : page.height();
    const qreal range = horizontal ? maximumContentOffset().x() - minimumContentOffset().x()
                                   : maximumContentOffset().y() - minimumContentOffset().y();
    if (length <= 0 || m_layout.itemCount() == 0)
        return 0;
    // The range is one page shorter than the content: three pages of 300 scroll over 600, and 600
    // / 300 + 1 is 3. Without items the range would still give 1, hence the test above.
    return static_cast<int>(std::lround(range / length)) + 1;
}

void CollectionView::scrollToPage(int page, bool animated)
{
    layoutIfNeeded();
    const QSizeF size = pageSize();
    const bool horizontal = m_direction == FlowLayout::ScrollDirection::Horizontal;
    const QPointF target = horizontal ? QPointF(page * size.width(), contentOffset().y())
                                      : QPointF(contentOffset().x(), page * size.height());
    setContentOffset(target, animated);
}

void CollectionView::checkPage()
{
    if (m_resizing)
        return;
    const int page = currentPage();
    if (page == m_page)
        return;
    // Stored before the signal, so a listener that scrolls or lays out again does not set off the
    // same report twice.
    m_page = page;
    emit currentPageChanged(page);
}

int CollectionView::cellWidgetCount() const
{
    // Counts the viewport's children and not m_cells, so recycled cells still parented there are
    // included.
    return static_cast<int>(viewport()->findChildren<CollectionViewCell *>(Qt::FindDirectChildrenOnly).size());
}

} // namespace platform
