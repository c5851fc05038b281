#pragma once

#include "platform/core/IndexPath.h"
#include "platform/ui/WeakTarget.h"

namespace platform {

class CollectionView;
class CollectionViewCell;

// Where a collection view gets its items from; held weakly.
class CollectionViewDataSource : public WeakTarget {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSectionsInCollectionView(CollectionView *collectionView)
    {
        (void)collectionView;
        return 1;
    }
    virtual int collectionViewNumberOfItemsInSection(CollectionView *collectionView, int section) = 0;
    // The cell of an item that comes on screen, normally from dequeueReusableCell().
    virtual CollectionViewCell *collectionViewCellForItemAtIndexPath(CollectionView *collectionView,
                                                                     const IndexPath &indexPath) = 0;
};

} // namespace platform
