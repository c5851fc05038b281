#pragma once

#include "platform/core/FatalError.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>

#include <map>
#include <optional>
#include <vector>

namespace platform {

// The platform's collection view with a flow layout; horizontal with paging it is a carousel
// (the card deck): one item per page, currentPage() the page at rest and currentPageChanged
// when a page turn comes to rest; only a cell wholly in view takes keys there, the neighbours at
// its edges and the pages of a turn under way take none. A card that turns away (or that a change
// of the view's size moves) with the keys hands them to the carousel itself, which turns on with
// the arrow keys and hands them to the card in front once it stands on one: to the control that had
// them when that card is the one, else to the card's face. A change of size keeps the carousel on
// its page. Keeps widgets only for items on screen and reuses their cells; a reload hands each item
// on screen the cell it had. Main thread only.
class CollectionView : public ScrollView {
    Q_OBJECT
public:
    explicit CollectionView(FlowLayout::ScrollDirection direction = FlowLayout::ScrollDirection::Vertical,
                            QWidget *parent = nullptr);
    ~CollectionView() override;

    CollectionViewDataSource *dataSource() const { return m_dataSource.get(); }
    void setDataSource(CollectionViewDataSource *dataSource);
    CollectionViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(CollectionViewDelegate *delegate);

    FlowLayout::ScrollDirection scrollDirection() const { return m_direction; }
    void setScrollDirection(FlowLayout::ScrollDirection direction);
    // Layout defaults the delegate may override per item or section. An empty item size means
    // the bounds size (one item fills the view).
    QSizeF itemSize() const;
    void setItemSize(const QSizeF &size);
    QMarginsF sectionInset() const { return m_sectionInset; }
    void setSectionInset(const QMarginsF &inset);
    qreal minimumLineSpacing() const { return m_lineSpacing; }
    void setMinimumLineSpacing(qreal spacing);
    qreal minimumInteritemSpacing() const { return m_interitemSpacing; }
    void setMinimumInteritemSpacing(qreal spacing);

    void registerClass(const QString &identifier, ReusePool::Factory factory);
    void registerNib(const QString &nibName, const QString &identifier);
    template <class T>
    void registerCell()
    {
        registerNib(ReusableView::typeIdentifier<T>(), ReusableView::typeIdentifier<T>());
    }
    // A free or new cell of `identifier`; an unregistered identifier is a fatal error
    // ("Unable to dequeue UICollectionViewCell with reuseidentifier <identifier>").
    CollectionViewCell *dequeueReusableCell(const QString &identifier, const IndexPath &indexPath);
    template <class T>
    T *dequeueReusableCell(const IndexPath &indexPath)
    {
        return qobject_cast<T *>(dequeueReusableCell(ReusableView::typeIdentifier<T>(), indexPath));
    }

    void reloadData();
    void layoutIfNeeded();
    int numberOfSections() const;
    int numberOfItemsInSection(int section) const;

    enum class ScrollPosition { None, Left, CenteredHorizontally, Right, Top, CenteredVertically, Bottom };
    void scrollToItem(const IndexPath &indexPath, ScrollPosition position, bool animated);
    QRectF frameForItem(const IndexPath &indexPath) const;

    std::optional<IndexPath> indexPathForCell(const QWidget *cell) const;
    CollectionViewCell *cellForItem(const IndexPath &indexPath) const;
    std::vector<CollectionViewCell *> visibleCells() const;
    // The index paths of the cells on screen in ascending order (the carousel's visibleIndexPaths()).
    std::vector<IndexPath> visibleIndexPaths() const;

    std::vector<IndexPath> indexPathsForSelectedItems() const { return m_selected; }
    void selectItem(const IndexPath &indexPath, bool animated);
    void deselectItem(const IndexPath &indexPath, bool animated);

    // Paging: the page of the current offset (page size from pageSize()), and a page turn.
    int currentPage() const;
    int numberOfPages() const;
    void scrollToPage(int page, bool animated);

    int cellWidgetCount() const;

signals:
    void currentPageChanged(int page);

protected:
    void layoutContent() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void prepareLayout();
    void layoutCells();
    void recycle(CollectionViewCell *cell);
    void cellTapped(CollectionViewCell *cell);
    void checkPage();
    // A carousel's card about to be withheld hands the keys, if it has them, to the carousel.
    void holdKeysFrom(CollectionViewCell *cell);
    // The carousel at rest with the keys hands them to the card wholly in view.
    void keysToTheCardInFront();

    WeakTarget::Ref<CollectionViewDataSource> m_dataSource;
    WeakTarget::Ref<CollectionViewDelegate> m_delegate;
    FlowLayout::ScrollDirection m_direction;
    FlowLayout m_layout;
    ReusePool m_pool;
    std::map<IndexPath, QPointer<CollectionViewCell>> m_cells;
    // While reloadData() runs: the cells the items had before it.
    std::map<IndexPath, QPointer<CollectionViewCell>> m_cellsBeforeReload;
    std::vector<IndexPath> m_selected;
    QSizeF m_itemSize;
    QSizeF m_preparedBounds;
    QMarginsF m_sectionInset;
    qreal m_lineSpacing = 10;
    qreal m_interitemSpacing = 10;
    bool m_needsReload = true;
    bool m_inLayout = false;
    // While a change of size lays the cells out at the old offset, before the carousel stands on
    // its page again: no card is withheld or reported in front for that moment.
    bool m_resizing = false;
    int m_page = 0;
    // The control that had the keys as its card turned away, while the carousel holds them.
    QPointer<QWidget> m_keysFrom;
};

} // namespace platform
