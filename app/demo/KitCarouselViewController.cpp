/*
 * Shows a horizontal paging carousel with a page label below it. The controller is both data
 * source and delegate: the collection view asks it for the number of cards, the cells and the
 * measurements, and reports page changes that rewrite the label. Page width, card width, side
 * insets and spacing all rest on kPageWidthOffset and must be changed together, or the cards drift
 * out of the centre.
 */
#include "app/demo/KitCarouselViewController.h"

#include "app/demo/KitCardCell.h"

#include <platform/ui/CollectionView.h>
#include <platform/ui/Label.h>

#include <QVBoxLayout>

namespace svk {

KitCarouselViewController::KitCarouselViewController(QObject *parent)
    : platform::ViewController(parent)
{
    setTitle(QStringLiteral("Karusell"));
}

void KitCarouselViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 16);
    m_collection = new platform::CollectionView(platform::FlowLayout::ScrollDirection::Horizontal);
    m_collection->setObjectName(QStringLiteral("kitCarousel"));
    // The identifier must be the one used when a cell is dequeued, and the type made here is what
    // the static_cast there relies on.
    m_collection->registerClass(QStringLiteral("KitCardCell"), [] { return new KitCardCell; });
    m_collection->setPagingEnabled(true);
    m_collection->setDataSource(this);
    m_collection->setDelegate(this);
    layout->addWidget(m_collection, 1);

    // The first page is written by hand, since the handler below runs only when the page changes.
    m_page = new platform::Label(QStringLiteral("Side 1 av %1").arg(kCardCount));
    m_page->setObjectName(QStringLiteral("kitCarouselPage"));
    m_page->setTextAlignment(Qt::AlignHCenter);
    layout->addWidget(m_page);
    connect(m_collection, &platform::CollectionView::currentPageChanged, this,
            [this](int page) { m_page->setText(QStringLiteral("Side %1 av %2").arg(page + 1).arg(kCardCount)); });
    // One page is a card's width: the neighbours' edges show on either side.
    m_collection->setPageSize(QSizeF(-kPageWidthOffset, 0));
}

int KitCarouselViewController::collectionViewNumberOfItemsInSection(platform::CollectionView *, int)
{
    return kCardCount;
}

platform::CollectionViewCell *KitCarouselViewController::collectionViewCellForItemAtIndexPath(
    platform::CollectionView *collectionView, const platform::IndexPath &indexPath)
{
    auto *cell = static_cast<KitCardCell *>(collectionView->dequeueReusableCell(QStringLiteral("KitCardCell"), indexPath));
    cell->configure(indexPath.item(), kCardCount);
    return cell;
}

QSizeF KitCarouselViewController::collectionViewSizeForItemAtIndexPath(platform::CollectionView *collectionView,
                                                                       const platform::IndexPath &)
{
    const QSizeF bounds = collectionView->boundsSize();
    // In a view 400 wide a card is 400 - 60 = 340 wide, as wide as one page.
    return {bounds.width() - kPageWidthOffset, bounds.height()};
}

QMarginsF KitCarouselViewController::collectionViewInsetForSectionAtIndex(platform::CollectionView *, int)
{
    // Half the offset on each side centres the cards: at 400 wide the first one starts at 30. The
    // content is 30 + 8 * 340 + 30 = 2780 wide, so the scroll ends at 2380, exactly seven pages
    // on.
    return {kPageWidthOffset / 2, 0, kPageWidthOffset / 2, 0};
}

qreal KitCarouselViewController::collectionViewMinimumLineSpacingForSectionAtIndex(platform::CollectionView *, int)
{
    // Any gap would make the step between cards larger than a page, and the error would grow with
    // every card.
    return 0;
}

} // namespace svk
