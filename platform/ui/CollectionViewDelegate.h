#pragma once

#include "platform/core/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <QMarginsF>
#include <QSizeF>

namespace platform {

class CollectionView;

// A collection view's delegate with the flow layout's questions; every requirement has a
// default (the collection view's own properties). Held weakly; also the scroll-view delegate.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual QSizeF collectionViewSizeForItemAtIndexPath(CollectionView *collectionView, const IndexPath &indexPath);
    virtual QMarginsF collectionViewInsetForSectionAtIndex(CollectionView *collectionView, int section);
    virtual qreal collectionViewMinimumLineSpacingForSectionAtIndex(CollectionView *collectionView, int section);
    virtual qreal collectionViewMinimumInteritemSpacingForSectionAtIndex(CollectionView *collectionView, int section);
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView *collectionView, const IndexPath &indexPath)
    {
        (void)collectionView, (void)indexPath;
    }
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView *collectionView, const IndexPath &indexPath)
    {
        (void)collectionView, (void)indexPath;
    }
};

} // namespace platform
