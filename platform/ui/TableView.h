#pragma once

#include "platform/core/FatalError.h"
#include "platform/core/IndexPath.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableLayout.h"
#include "platform/ui/TableViewDelegate.h"

#include <QHash>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QAbstractAnimation;

namespace platform {

// The platform's table view: one column of rows in sections, with optional section header and
// footer titles and a table header and footer view. Rows come from the data source; the table
// keeps widgets only for the rows on screen and puts the others' cells back into its reuse pool,
// so a table of thousands of rows holds about one screen of cells.
//
// Heights: the delegate's height for a row, or with automaticDimension the height the cell's
// layout gives at the table's width (measured when the row first comes on screen;
// estimatedRowHeight() until then). Heights are asked again on reloadData() and endUpdates().
//
// Changes: insertRows/deleteRows/reloadRows inside beginUpdates()/endUpdates() (or alone) apply
// together; deletes and reloads name rows before the change, inserts rows after it, and the
// data source must already answer the new counts. beginUpdates()/endUpdates() with nothing in
// between lays the rows out again with fresh heights. Animated rows move, fade or slide over
// kRowAnimationDuration. Main thread only.
class TableView : public ScrollView {
    Q_OBJECT
public:
    static constexpr qreal automaticDimension = -1;
    static constexpr double kRowAnimationDuration = 0.3;

    enum class RowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
    enum class ScrollPosition { None, Top, Middle, Bottom };

    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    TableViewDataSource *dataSource() const { return m_dataSource.get(); }
    void setDataSource(TableViewDataSource *dataSource);
    TableViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TableViewDelegate *delegate);

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    qreal estimatedRowHeight() const { return m_estimatedRowHeight; }
    void setEstimatedRowHeight(qreal height);

    // Registration (the platform's register(_:forCellReuseIdentifier:); `register` is a C++
    // keyword): cells of `identifier` made by a factory, or from a nib of the NibRegistry.
    void registerClass(const QString &identifier, ReusePool::Factory factory);
    void registerNib(const QString &nibName, const QString &identifier);
    // The platform's register(_:) for a nib-loadable cell type: its nib and reuse identifier
    // are both its type name.
    template <class T>
    void registerCell()
    {
        registerNib(ReusableView::typeIdentifier<T>(), ReusableView::typeIdentifier<T>());
    }

    // A free or new cell of `identifier` for the row at `indexPath`. An identifier that is not
    // registered is a broken precondition: fatal error "Unable to dequeue UITableViewCell with
    // with reuseidentifer <identifier>".
    TableViewCell *dequeueReusableCell(const QString &identifier, const IndexPath &indexPath);
    // The platform's dequeueReusableCell(forIndexPath:): dequeues by T's type identifier and
    // gives the cell as T, with the same fatal error when that fails.
    template <class T>
    T *dequeueReusableCell(const IndexPath &indexPath)
    {
        const QString identifier = ReusableView::typeIdentifier<T>();
        auto *cell = qobject_cast<T *>(dequeueOrNull(identifier, indexPath));
        if (!cell)
            failToDequeue(identifier);
        return cell;
    }

    void reloadData();
    void beginUpdates();
    void endUpdates();
    void insertRows(const std::vector<IndexPath> &indexPaths, RowAnimation animation);
    void deleteRows(const std::vector<IndexPath> &indexPaths, RowAnimation animation);
    void reloadRows(const std::vector<IndexPath> &indexPaths, RowAnimation animation);
    // Lays out pending changes now (normally done at once anyway).
    void layoutIfNeeded();

    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;

    // The row's rectangle in content coordinates.
    QRectF rectForRow(const IndexPath &indexPath) const;
    void scrollToRow(const IndexPath &indexPath, ScrollPosition position, bool animated);

    // The index path of a cell on screen; none for a cell that is not (scrolled away, in the
    // reuse pool, being removed, or not this table's).
    std::optional<IndexPath> indexPathForCell(const QWidget *cell) const;
    // The cell of a row on screen; nullptr when the row is not on screen.
    TableViewCell *cellForRow(const IndexPath &indexPath) const;
    std::vector<TableViewCell *> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;

    // Selection (a tap on a cell selects its row and tells the delegate).
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // Programmatic selection does not tell the delegate, as on the platform.
    void selectRow(const IndexPath &indexPath, bool animated, ScrollPosition position);
    void deselectRow(const IndexPath &indexPath, bool animated);

    // Views above the first and below the last section; the table owns them and deletes a
    // replaced one later. Their height is their own (a resized widget's height, else their
    // height for the table's width); the width is the table's. A view that was given a size and
    // is resized later is set again for the table to take its new height.
    QWidget *tableHeaderView() const { return m_headerView; }
    void setTableHeaderView(QWidget *view);
    QWidget *tableFooterView() const { return m_footerView; }
    void setTableFooterView(QWidget *view);
    // The footer view's rectangle in content coordinates (what scrollRectToVisible takes); empty
    // without a footer view. Its geometry() is in the viewport's and moves as the table scrolls.
    QRectF rectForTableFooterView() const;

    // Cells that exist now: on screen, leaving, and in the reuse pool (for tests and benches).
    int cellWidgetCount() const;

signals:
    void rowsChanged();

protected:
    void layoutContent() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Update;
    TableViewCell *dequeueOrNull(const QString &identifier, const IndexPath &indexPath);
    [[noreturn]] static void failToDequeue(const QString &identifier);
    TableViewDelegate *effectiveDelegate() const;
    std::vector<TableLayout::Section> querySections();
    qreal measure(TableViewCell *cell) const;
    qreal viewHeight(QWidget *view, qreal fixedHeight) const;
    void applyUpdates(std::unique_ptr<Update> update);
    void layoutCells(bool animated);
    TableViewCell *makeCell(const IndexPath &indexPath);
    void recycle(TableViewCell *cell);
    void removeAnimated(TableViewCell *cell, RowAnimation animation);
    void animateIn(TableViewCell *cell, const QRect &target, RowAnimation animation);
    void moveAnimated(TableViewCell *cell, const QRect &target);
    void stopMove(TableViewCell *cell);
    void remeasure(TableViewCell *cell);
    void cellTapped(TableViewCell *cell);
    void updateContentSize();
    void finishRowAnimations();
    void setHeaderOrFooter(QPointer<QWidget> &slot, qreal &fixedHeight, QWidget *view);

    WeakTarget::Ref<TableViewDataSource> m_dataSource;
    WeakTarget::Ref<TableViewDelegate> m_delegate;
    std::unique_ptr<TableLayout> m_layout;
    ReusePool m_pool;
    std::map<IndexPath, QPointer<TableViewCell>> m_cells;
    std::vector<QPointer<TableViewCell>> m_leaving;
    std::vector<IndexPath> m_selected;
    std::unique_ptr<Update> m_update;
    std::map<IndexPath, RowAnimation> m_animateIn;
    QHash<TableViewCell *, QPointer<QAbstractAnimation>> m_moves;
    std::vector<QPointer<QAbstractAnimation>> m_rowAnimations;
    qreal m_headerFixedHeight = -1;
    qreal m_footerFixedHeight = -1;
    int m_updateDepth = 0;
    qreal m_rowHeight = automaticDimension;
    qreal m_estimatedRowHeight = 44;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    bool m_needsReload = true;
    bool m_inLayout = false;
    QPointer<QWidget> m_headerView;
    QPointer<QWidget> m_footerView;
    qreal m_measuredWidth = -1;
};

} // namespace platform
