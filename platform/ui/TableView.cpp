/*
 * Shows a data source's rows as cell widgets inside the viewport, with cells just for the rows in
 * view. A reload runs querySections() for counts and heights, lets TableLayout compute positions,
 * and ends in layoutCells(), which recycles, creates, measures and places cells. Row changes
 * collect in an Update batch; applyUpdates() maps old index paths to new ones so that surviving
 * cells, heights and selection carry over. While m_needsReload is set, the layout does not count
 * as loaded, and the next layout or row query loads it. Section titles are painted, not widgets.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Alpha.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {
const QColor kSectionTitleColor(0x6d, 0x6d, 0x72);
// Set on a cell once its event filter and tap connection are installed, so a reused cell is not
// wired a second time.
const char *const kManagedProperty = "platformTableCell";

bool contains(const std::vector<IndexPath> &list, const IndexPath &indexPath)
{
    return std::find(list.begin(), list.end(), indexPath) != list.end();
}
} // namespace

// The changes of one beginUpdates()/endUpdates() batch.
struct TableView::Update {
    std::vector<IndexPath> inserts;
    std::vector<IndexPath> deletes;
    std::vector<IndexPath> reloads;
    // One animation is kept per kind of change, so when a batch calls insertRows() twice, the
    // later animation applies to both lists.
    RowAnimation insertAnimation = RowAnimation::Automatic;
    RowAnimation deleteAnimation = RowAnimation::Automatic;
    RowAnimation reloadAnimation = RowAnimation::Automatic;
    bool anyAnimated = false;
    // Tells a batch that named no rows, which still animates height changes, from one whose rows
    // all asked for no animation.
    bool anyListed = false;

    void note(RowAnimation animation)
    {
        anyListed = true;
        anyAnimated = anyAnimated || animation != RowAnimation::None;
    }
};

TableView::TableView(QWidget *parent)
    : ScrollView(parent)
    , m_layout(std::make_unique<TableLayout>())
{
}

// Row animations end here, while the table's members still exist.
TableView::~TableView() { finishRowAnimations(); }

void TableView::setDataSource(TableViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    m_needsReload = true;
    if (isVisible()) // a hidden table loads when it shows, at its real size
        layoutContent();
}

// The same object also receives the scroll callbacks. Row, header and footer heights come from it,
// so the loaded layout is out of date once it changes.
void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate = delegate;
    setScrollViewDelegate(delegate);
    m_needsReload = true;
    if (isVisible())
        layoutContent();
}

TableViewDelegate *TableView::effectiveDelegate() const
{
    // Without a delegate the table answers as a delegate with every default would.
    static TableViewDelegate defaults;
    TableViewDelegate *delegate = m_delegate.get();
    return delegate ? delegate : &defaults;
}

void TableView::setRowHeight(qreal height)
{
    m_rowHeight = height;
    m_needsReload = true;
    if (isVisible())
        layoutContent();
}

// The minimum of 1 matters: rowsIn() skips rows of no height, so a row with an estimate of 0 would
// never get a cell and never be measured. The new estimate is used from the next querySections()
// on.
void TableView::setEstimatedRowHeight(qreal height) { m_estimatedRowHeight = std::max<qreal>(1, height); }

void TableView::registerClass(const QString &identifier, ReusePool::Factory factory)
{
    m_pool.registerFactory(identifier, std::move(factory));
}

void TableView::registerNib(const QString &nibName, const QString &identifier) { m_pool.registerNib(nibName, identifier); }

TableViewCell *TableView::dequeueOrNull(const QString &identifier, const IndexPath &indexPath)
{
    (void)indexPath;
    ReusableView *view = m_pool.dequeue(identifier, viewport());
    auto *cell = qobject_cast<TableViewCell *>(view);
    // The factory made something other than a table cell; it is disposed of here because the
    // caller receives just the null.
    if (view && !cell)
        view->deleteLater();
    return cell;
}

void TableView::failToDequeue(const QString &identifier)
{
    fatalError(QStringLiteral("Unable to dequeue UITableViewCell with with reuseidentifer ") + identifier);
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier, const IndexPath &indexPath)
{
    TableViewCell *cell = dequeueOrNull(identifier, indexPath);
    if (!cell)
        failToDequeue(identifier);
    return cell;
}

// Builds a fresh list without touching m_layout, so applyUpdates() can compare old and new.
// Negative counts become 0. A negative row height means automatic: with an answer of -1 and an
// estimate of 44, the row starts at 44 and is measured when its cell first appears.
std::vector<TableLayout::Section> TableView::querySections()
{
    std::vector<TableLayout::Section> sections;
    TableViewDataSource *source = m_dataSource.get();
    if (!source)
        return sections;
    TableViewDelegate *delegate = effectiveDelegate();
    const int count = std::max(0, source->numberOfSectionsInTableView(this));
    sections.resize(count);
    for (int s = 0; s < count; ++s) {
        TableLayout::Section &section = sections[s];
        section.headerHeight = std::max<qreal>(0, delegate->tableViewHeightForHeaderInSection(this, s));
        section.footerHeight = std::max<qreal>(0, delegate->tableViewHeightForFooterInSection(this, s));
        const int rows = std::max(0, source->tableViewNumberOfRowsInSection(this, s));
        section.rows.resize(rows);
        for (int r = 0; r < rows; ++r) {
            const qreal height = delegate->tableViewHeightForRowAtIndexPath(this, IndexPath{s, r});
            TableLayout::Row &row = section.rows[r];
            row.automatic = height < 0;
            row.height = row.automatic ? m_estimatedRowHeight : height;
        }
    }
    return sections;
}

// Starts over: measured heights, selection and pending row animations are dropped. The cells
// return to the pool before new ones are requested, so the layout at the end can reuse them.
void TableView::reloadData()
{
    finishRowAnimations();
    for (auto &[indexPath, cell] : m_cells) {
        if (cell)
            recycle(cell);
    }
    m_cells.clear();
    m_selected.clear();
    m_animateIn.clear();
    // Cleared before the data source is asked, because a callback that calls numberOfSections()
    // would otherwise start this reload again through layoutIfNeeded().
    m_needsReload = false;
    m_layout->setSections(querySections());
    // Recorded here so that layoutCells() does not take the first layout for a width change.
    m_measuredWidth = viewport()->width();
    updateContentSize();
    layoutCells(false);
    emit rowsChanged();
}

void TableView::layoutIfNeeded()
{
    if (m_needsReload)
        reloadData();
}

void TableView::layoutContent()
{
    if (m_needsReload) {
        reloadData();
        return;
    }
    layoutCells(false);
}

// Loads the rows first if needed, so a table that has not been shown yet still gives the data
// source's count instead of 0. Afterwards the answer comes from the loaded layout, without asking
// again.
int TableView::numberOfSections() const
{
    const_cast<TableView *>(this)->layoutIfNeeded();
    return static_cast<int>(m_layout->sections().size());
}

int TableView::numberOfRowsInSection(int section) const
{
    const_cast<TableView *>(this)->layoutIfNeeded();
    const auto &sections = m_layout->sections();
    return section >= 0 && section < static_cast<int>(sections.size()) ? static_cast<int>(sections[section].rows.size()) : 0;
}

// Batches nest: the outermost pair creates the Update and applies it, and inner pairs just change
// the depth. That is how insertRows() takes effect at once when called alone but joins a batch
// that is already open.
void TableView::beginUpdates()
{
    if (m_updateDepth++ == 0)
        m_update = std::make_unique<Update>();
}

void TableView::endUpdates()
{
    // An unmatched call is ignored; otherwise the depth would turn negative and the next
    // beginUpdates() would not create an Update.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0)
        applyUpdates(std::move(m_update));
}

void TableView::insertRows(const std::vector<IndexPath> &indexPaths, RowAnimation animation)
{
    beginUpdates();
    m_update->inserts.insert(m_update->inserts.end(), indexPaths.begin(), indexPaths.end());
    m_update->insertAnimation = animation;
    m_update->note(animation);
    endUpdates();
}

void TableView::deleteRows(const std::vector<IndexPath> &indexPaths, RowAnimation animation)
{
    beginUpdates();
    m_update->deletes.insert(m_update->deletes.end(), indexPaths.begin(), indexPaths.end());
    m_update->deleteAnimation = animation;
    m_update->note(animation);
    endUpdates();
}

void TableView::reloadRows(const std::vector<IndexPath> &indexPaths, RowAnimation animation)
{
    beginUpdates();
    m_update->reloads.insert(m_update->reloads.end(), indexPaths.begin(), indexPaths.end());
    m_update->reloadAnimation = animation;
    m_update->note(animation);
    endUpdates();
}

// Carries the table from the old rows to the new ones without a full reload. The data source must
// already answer with the rows as they are after the whole batch, and if its counts don't fit the
// listed changes, the table reloads instead.
void TableView::applyUpdates(std::unique_ptr<Update> update)
{
    if (m_needsReload || !update) {
        // Never laid out: there is nothing on screen to change, only rows to load.
        reloadData();
        return;
    }
    finishRowAnimations();
    const std::vector<TableLayout::Section> old = m_layout->sections();
    std::vector<TableLayout::Section> fresh = querySections();
    // Sets make lookups quick and let a row that was named twice count once.
    const std::set<IndexPath> deleted(update->deletes.begin(), update->deletes.end());
    const std::set<IndexPath> reloaded(update->reloads.begin(), update->reloads.end());
    const std::set<IndexPath> inserted(update->inserts.begin(), update->inserts.end());

    // Deletes and reloads name rows before the change, inserts rows after it; every other row
    // keeps its order.
    std::map<IndexPath, IndexPath> moved;
    // A different number of sections can't be expressed by row changes, so it leads straight to a
    // reload.
    bool consistent = fresh.size() == old.size();
    for (size_t s = 0; consistent && s < old.size(); ++s) {
        const int section = static_cast<int>(s);
        std::vector<int> survivors;
        for (int r = 0; r < static_cast<int>(old[s].rows.size()); ++r) {
            if (!deleted.count(IndexPath{section, r}))
                survivors.push_back(r);
        }
        const int newCount = static_cast<int>(fresh[s].rows.size());
        // Inserts outside the new row range are not counted. The check below then guarantees one
        // survivor for each row that was not inserted, so survivors[next++] stays in range.
        const auto insertedHere = std::count_if(inserted.begin(), inserted.end(), [section, newCount](const IndexPath &p) {
            return p.section == section && p.row >= 0 && p.row < newCount;
        });
        if (static_cast<qsizetype>(survivors.size()) + insertedHere != newCount) {
            qWarning("platform/ui: the table's data source answers %d rows in section %d, but the change leads to %d; "
                     "the table reloads",
                     newCount, section, static_cast<int>(survivors.size() + insertedHere));
            consistent = false;
            break;
        }
        // Pairs the survivors in order with the new rows that were not inserted. With 5 rows, row
        // 1 deleted and row 0 inserted, the survivors 0, 2, 3, 4 become rows 1, 2, 3, 4.
        size_t next = 0;
        for (int r = 0; r < newCount; ++r) {
            if (!inserted.count(IndexPath{section, r}))
                moved[IndexPath{section, survivors[next++]}] = IndexPath{section, r};
        }
    }
    if (!consistent) {
        reloadData();
        return;
    }

    // Measured heights carry over, except for reloaded rows and rows on screen, which measure
    // again (that is how a self-sizing row grows after its content changed).
    for (const auto &[from, to] : moved) {
        const TableLayout::Row &was = old[from.section].rows[from.row];
        TableLayout::Row &now = fresh[to.section].rows[to.row];
        if (now.automatic && was.measured && !reloaded.count(from) && !m_cells.count(from)) {
            now.height = was.height;
            now.measured = true;
        } else if (now.automatic && was.measured) {
            now.height = was.height; // a starting point until it measures again
        }
    }

    // Cells move into a second map because old and new index paths overlap, and renaming them in
    // place could overwrite a cell not yet visited. A reloaded row is left out, so layoutCells()
    // requests a new cell for it.
    std::map<IndexPath, QPointer<TableViewCell>> cells;
    for (auto &[indexPath, cell] : m_cells) {
        if (!cell)
            continue;
        if (deleted.count(indexPath)) {
            removeAnimated(cell, update->deleteAnimation);
        } else if (reloaded.count(indexPath)) {
            removeAnimated(cell, update->reloadAnimation);
            m_animateIn[moved[indexPath]] = update->reloadAnimation;
        } else {
            cells[moved[indexPath]] = cell;
        }
    }
    m_cells = std::move(cells);
    for (const IndexPath &indexPath : inserted)
        m_animateIn[indexPath] = update->insertAnimation;

    // The selection follows its rows to their new positions. Deleted rows have no entry in moved
    // and drop out, while reloaded rows stay selected.
    std::vector<IndexPath> selected;
    for (const IndexPath &indexPath : m_selected) {
        const auto it = moved.find(indexPath);
        if (it != moved.end())
            selected.push_back(it->second);
    }
    m_selected = std::move(selected);

    m_layout->setSections(std::move(fresh));
    updateContentSize();
    // An empty batch animates, so beginUpdates() followed by endUpdates() slides rows to their
    // changed heights. If rows were listed, at least one call must have asked for an animation.
    layoutCells(!update->anyListed || update->anyAnimated);
    emit rowsChanged();
}

// A fixed height of 0 or more wins; a negative one means the view is sized for the viewport's
// width. The final clamp covers views without a size hint, whose hint has a height of -1.
qreal TableView::viewHeight(QWidget *view, qreal fixedHeight) const
{
    if (!view)
        return 0;
    if (fixedHeight >= 0)
        return fixedHeight;
    const int width = viewport()->width();
    const int height = view->hasHeightForWidth() ? view->heightForWidth(width) : -1;
    return std::max(0, height >= 0 ? height : view->sizeHint().height());
}

// The order matters: the header and footer heights feed update(), and the content height is valid
// only after it.
void TableView::updateContentSize()
{
    m_layout->setHeaderViewHeight(viewHeight(m_headerView, m_headerFixedHeight));
    m_layout->setFooterViewHeight(viewHeight(m_footerView, m_footerFixedHeight));
    m_layout->update();
    setContentSize(QSizeF(viewport()->width(), m_layout->contentHeight()));
}

// Polishing comes first because the style can change fonts and margins, and with them the height.
// A cell that offers neither a height for the width nor a size hint gets the estimate.
qreal TableView::measure(TableViewCell *cell) const
{
    cell->ensurePolished();
    const int width = viewport()->width();
    int height = cell->hasHeightForWidth() ? cell->heightForWidth(width) : -1;
    if (height < 0)
        height = cell->sizeHint().height();
    return height < 0 ? m_estimatedRowHeight : height;
}

TableViewCell *TableView::makeCell(const IndexPath &indexPath)
{
    TableViewDataSource *source = m_dataSource.get();
    if (!source)
        return nullptr;
    TableViewCell *cell = source->tableViewCellForRowAtIndexPath(this, indexPath);
    if (!cell) {
        qWarning("platform/ui: the table's data source gave no cell for row %d of section %d", indexPath.row,
                 indexPath.section);
        return nullptr;
    }
    // The data source may have built the cell itself instead of dequeuing it, so the parent is not
    // certain to be the viewport.
    if (cell->parentWidget() != viewport())
        cell->setParent(viewport());
    if (!cell->property(kManagedProperty).toBool()) {
        cell->setProperty(kManagedProperty, true);
        cell->installEventFilter(this);
        trackDrags(cell);
        QPointer<TableViewCell> guard(cell);
        connect(cell, &ReusableView::tapped, this, [this, guard] {
            if (guard)
                cellTapped(guard);
        });
    }
    // The selection lives in m_selected, not in the cells. Setting it both ways also clears what a
    // reused cell kept from its previous row.
    cell->setSelected(contains(m_selected, indexPath), false);
    return cell;
}

void TableView::layoutCells(bool animated)
{
    // Creating cells or moving the offset can lead back here. The nested call is dropped, and the
    // loop below reads the offset afresh in each pass.
    if (m_inLayout)
        return;
    QScopedValueRollback<bool> guard(m_inLayout, true);
    const qreal width = viewport()->width();
    if (width != m_measuredWidth) {
        // Self-sizing rows depend on the width: they measure again.
        for (auto &section : m_layout->sections()) {
            for (auto &row : section.rows)
                row.measured = false;
        }
        m_measuredWidth = width;
        updateContentSize();
    }

    std::vector<IndexPath> rows;
    // Cells obtained in this layout are remembered so that they are put straight into place
    // instead of sliding in from wherever they last were.
    std::set<TableViewCell *> created;
    // Measuring changes which rows fit, so the loop repeats until no height changes, with 8 passes
    // as the limit. With a viewport of 440 and an estimate of 44, the first pass makes 10 cells;
    // if each measures 88, the second keeps 5 and recycles the rest.
    for (int pass = 0; pass < 8; ++pass) {
        const qreal top = contentOffset().y();
        rows = m_layout->rowsIn(top, top + viewport()->height());
        // Cells of rows that left go back to the pool first, so the rows that came can reuse them.
        const std::set<IndexPath> onScreen(rows.begin(), rows.end());
        for (auto it = m_cells.begin(); it != m_cells.end();) {
            if (!onScreen.count(it->first) || !it->second) {
                if (it->second)
                    recycle(it->second);
                it = m_cells.erase(it);
            } else {
                ++it;
            }
        }
        bool changed = false;
        qreal shift = 0;
        for (const IndexPath &indexPath : rows) {
            QPointer<TableViewCell> &cell = m_cells[indexPath];
            if (!cell) {
                cell = makeCell(indexPath);
                if (!cell)
                    continue;
                created.insert(cell);
            }
            TableLayout::Row &row = m_layout->sections()[indexPath.section].rows[indexPath.row];
            if (!row.automatic || row.measured)
                continue;
            // Marked even if the height turns out equal to the estimate, so later passes and
            // scrolling don't measure the row again.
            row.measured = true;
            const qreal height = measure(cell);
            if (height == row.height)
                continue;
            // A row above the visible area that changes height would move what is on screen.
            if (m_layout->rowTop(indexPath) < top)
                shift += height - row.height;
            row.height = height;
            changed = true;
        }
        if (!changed)
            break;
        updateContentSize();
        // If the offset is 100 and a row with its top at 80 grows from 44 to 60, the offset
        // becomes 116 and the rows below it stay where they were on screen. A drag or a scroll
        // animation drives the offset itself, so it is left alone then.
        if (shift != 0 && !isScrollAnimating() && !isDragging())
            setContentOffset(contentOffset() + QPointF(0, shift));
    }
    // Looking up a row in m_cells adds an empty pointer, which stays behind when the data source
    // gave no cell. Removing it leaves entries with a cell only.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (!it->second)
            it = m_cells.erase(it);
        else
            ++it;
    }

    const QPointF offset = contentOffset();
    for (const IndexPath &indexPath : rows) {
        TableViewCell *cell = m_cells.count(indexPath) ? m_cells[indexPath].data() : nullptr;
        if (!cell)
            continue;
        // Layout positions count from the top of the content, widget positions from the top of the
        // viewport: a row at 132.4 with an offset of 100 is placed at 32.
        const QRect target(0, static_cast<int>(std::round(m_layout->rowTop(indexPath) - offset.y())), static_cast<int>(width),
                           static_cast<int>(std::round(m_layout->rowHeight(indexPath))));
        const auto in = m_animateIn.find(indexPath);
        if (animated && in != m_animateIn.end()) {
            animateIn(cell, target, in->second);
        } else if (animated && !created.count(cell) && cell->isVisible() && cell->geometry() != target) {
            moveAnimated(cell, target);
        } else {
            // A slide still running from an earlier change would otherwise pull the cell away from
            // the position set here.
            stopMove(cell);
            cell->setGeometry(target);
        }
        cell->show();
    }
    // The marks serve one layout. Rows inserted outside the visible area lose theirs too, so they
    // don't animate when they are scrolled into view later.
    m_animateIn.clear();

    if (m_headerView) {
        m_headerView->setGeometry(0, static_cast<int>(-offset.y()), static_cast<int>(width),
                                  static_cast<int>(m_layout->headerViewHeight()));
        m_headerView->show();
    }
    if (m_footerView) {
        m_footerView->setGeometry(0, static_cast<int>(std::round(m_layout->footerViewTop() - offset.y())),
                                  static_cast<int>(width), static_cast<int>(m_layout->footerViewHeight()));
        m_footerView->show();
    }
    // The section titles are painted on the viewport, so they have to be redrawn whenever
    // positions or the offset change.
    viewport()->update();
}

// The pool may hand this widget to a different row, so a running slide and any fading must not
// outlast its current use.
void TableView::recycle(TableViewCell *cell)
{
    stopMove(cell);
    setAlpha(cell, 1);
    m_pool.enqueue(cell);
}

// The table takes the view over: it becomes a child of the viewport, and the view it replaces is
// hidden and deleted later. Passing null just removes the current one. In fixedHeight, -1 stands
// for a height that follows the view's content.
void TableView::setHeaderOrFooter(QPointer<QWidget> &slot, qreal &fixedHeight, QWidget *view)
{
    if (slot == view) {
        // Set again, as on the platform, after its owner gave it another height: the table takes it.
        if (!view || fixedHeight < 0 || fixedHeight == view->height())
            return;
        // A header set at a height of 60, then resized by its owner to 90 and set again, takes up
        // 90 from here on.
        fixedHeight = view->height();
        if (!m_needsReload) {
            updateContentSize();
            layoutCells(false);
        }
        return;
    }
    if (slot) {
        slot->hide();
        slot->deleteLater();
    }
    slot = view;
    fixedHeight = -1;
    if (view) {
        // A view that was given a size keeps its height; otherwise it is sized for the width.
        if (view->testAttribute(Qt::WA_Resized))
            fixedHeight = view->height();
        view->setParent(viewport());
        view->installEventFilter(this);
        view->show();
    }
    // Before the first load nothing needs placing; reloadData() sizes both views itself.
    if (!m_needsReload) {
        updateContentSize();
        layoutCells(false);
    }
}

void TableView::setTableHeaderView(QWidget *view) { setHeaderOrFooter(m_headerView, m_headerFixedHeight, view); }

void TableView::setTableFooterView(QWidget *view) { setHeaderOrFooter(m_footerView, m_footerFixedHeight, view); }

// Hidden cells that are direct children of the viewport count too, so the result can exceed the
// number of rows on screen.
int TableView::cellWidgetCount() const
{
    return static_cast<int>(viewport()->findChildren<TableViewCell *>(Qt::FindDirectChildrenOnly).size());
}

// Adjusts a row after its cell's content changed. Requests during a layout are ignored because
// layoutCells() does its own measuring, and an unchanged height returns early, so it causes no
// further layout.
void TableView::remeasure(TableViewCell *cell)
{
    const std::optional<IndexPath> indexPath = indexPathForCell(cell);
    if (!indexPath || m_inLayout)
        return;
    TableLayout::Row &row = m_layout->sections()[indexPath->section].rows[indexPath->row];
    if (!row.automatic)
        return;
    const qreal height = measure(cell);
    if (height == row.height)
        return;
    row.height = height;
    row.measured = true;
    updateContentSize();
    layoutCells(false);
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends this event when a widget's layout needs redoing, for example after a label's text
    // changed. A header or footer with a fixed height ignores it, since its content does not
    // decide its height.
    if (event->type() == QEvent::LayoutRequest) {
        if (auto *cell = qobject_cast<TableViewCell *>(watched)) {
            remeasure(cell);
        } else if ((watched == m_headerView && m_headerFixedHeight < 0) || (watched == m_footerView && m_footerFixedHeight < 0)) {
            if (!m_inLayout && !m_needsReload) {
                updateContentSize();
                layoutCells(false);
            }
        }
    }
    return ScrollView::eventFilter(watched, event);
}

void TableView::paintEvent(QPaintEvent *event)
{
    ScrollView::paintEvent(event);
    TableViewDataSource *source = m_dataSource.get();
    // Until the reload has run, the layout may hold sections that the data source no longer has,
    // so no titles are requested for them.
    if (!source || m_needsReload)
        return;
    QPainter painter(viewport());
    QFont font = this->font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(kSectionTitleColor);
    const qreal top = contentOffset().y();
    const qreal bottom = top + viewport()->height();
    const auto &sections = m_layout->sections();
    for (int s = 0; s < static_cast<int>(sections.size()); ++s) {
        const qreal headerTop = m_layout->sectionHeaderTop(s);
        // Titles are requested just for sections whose header or footer overlaps the visible band,
        // and a height of 0 shows none.
        if (sections[s].headerHeight > 0 && headerTop < bottom && headerTop + sections[s].headerHeight > top) {
            if (const auto title = source->tableViewTitleForHeaderInSection(this, s)) {
                // The title sits 6 pixels above the rows: a header 38 high at 100, with an offset
                // of 80, gets a band from 20 to 52, while its rows begin at 58. The footer below
                // mirrors this with the gap at its top.
                const QRectF band(16, headerTop - top, viewport()->width() - 32, sections[s].headerHeight - 6);
                painter.drawText(band, Qt::AlignLeft | Qt::AlignBottom, title->toUpper());
            }
        }
        const qreal footerTop = m_layout->sectionFooterTop(s);
        if (sections[s].footerHeight > 0 && footerTop < bottom && footerTop + sections[s].footerHeight > top) {
            if (const auto title = source->tableViewTitleForFooterInSection(this, s)) {
                const QRectF band(16, footerTop - top + 6, viewport()->width() - 32, sections[s].footerHeight - 6);
                painter.drawText(band, Qt::AlignLeft | Qt::AlignTop, *title);
            }
        }
    }
}

} // namespace platform
