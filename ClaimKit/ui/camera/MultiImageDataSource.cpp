/*
 * Feeds the collection view from `images`, where an index path's item number is the position in
 * the vector. The item count, the cells and imageForIndexPath all read that vector, so a change to
 * it after the view has asked for the count must be followed by a reload.
 */
#include "ClaimKit/ui/camera/MultiImageDataSource.h"

#include "ClaimKit/ui/camera/MultiImageCollectionViewCell.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/core/FatalError.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"

namespace ck {

int MultiImageDataSource::numberOfSectionsInCollectionView(platform::CollectionView *)
{
    return 1;
}

int MultiImageDataSource::collectionViewNumberOfItemsInSection(platform::CollectionView *, int)
{
    return int(images.size());
}

platform::CollectionViewCell *MultiImageDataSource::collectionViewCellForItemAtIndexPath(
    platform::CollectionView *collectionView, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<MultiImageCollectionViewCell *>(
        collectionView->dequeueReusableCell(MultiImageCollectionViewCell::reuseIdentifier, indexPath));
    if (!cell)
        platform::fatalError(QStringLiteral("No cell to work with"));
    setBackgroundColor(cell, SVKFFColor::black());
    // Set on each request, since a dequeued cell may still hold another item's picture.
    cell->image()->setImage(imageForIndexPath(indexPath));
    return cell;
}

const QImage &MultiImageDataSource::imageForIndexPath(const platform::IndexPath &indexPath) const
{
    // `at` throws for an item past the end, and for a negative one, which the cast turns into a
    // huge index.
    return images.at(std::size_t(indexPath.item()));
}

} // namespace ck
