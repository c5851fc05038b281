#pragma once

#include <platform/ui/CollectionViewDataSource.h>
#include <platform/ui/CollectionViewDelegate.h>
#include <platform/ui/ViewController.h>

#include <platform/ui/CollectionView.h>
#include <platform/ui/Label.h>

#include <QPointer>

namespace svk {

// The UI kit's carousel demo: cards one page each, a page narrower than the view so that the
// neighbours show at the edges, and the page in front named under the cards.
class KitCarouselViewController : public platform::ViewController,
                                  public platform::CollectionViewDataSource,
                                  public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr int kCardCount = 8;
    static constexpr qreal kPageWidthOffset = 60;

    explicit KitCarouselViewController(QObject *parent = nullptr);

    platform::CollectionView *collectionView() const { return m_collection; }

    void viewDidLoad() override;

    int collectionViewNumberOfItemsInSection(platform::CollectionView *collectionView, int section) override;
    platform::CollectionViewCell *collectionViewCellForItemAtIndexPath(platform::CollectionView *collectionView,
                                                                       const platform::IndexPath &indexPath) override;
    QSizeF collectionViewSizeForItemAtIndexPath(platform::CollectionView *collectionView,
                                                const platform::IndexPath &indexPath) override;
    QMarginsF collectionViewInsetForSectionAtIndex(platform::CollectionView *collectionView, int section) override;
    qreal collectionViewMinimumLineSpacingForSectionAtIndex(platform::CollectionView *collectionView, int section) override;

private:
    QPointer<platform::CollectionView> m_collection;
    QPointer<platform::Label> m_page;
};

} // namespace svk
