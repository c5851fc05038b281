/*
 * Answers the flow layout's questions about size, insets and spacing by reading the collection
 * view's own properties back from the view that asks. The index path or section is ignored, so
 * without an override all items and sections get the same answer.
 */
#include "platform/ui/CollectionViewDelegate.h"

#include "platform/ui/CollectionView.h"

namespace platform {

QSizeF CollectionViewDelegate::collectionViewSizeForItemAtIndexPath(CollectionView *collectionView, const IndexPath &indexPath)
{
    (void)indexPath;
    return collectionView->itemSize();
}

QMarginsF CollectionViewDelegate::collectionViewInsetForSectionAtIndex(CollectionView *collectionView, int section)
{
    (void)section;
    return collectionView->sectionInset();
}

qreal CollectionViewDelegate::collectionViewMinimumLineSpacingForSectionAtIndex(CollectionView *collectionView, int section)
{
    (void)section;
    return collectionView->minimumLineSpacing();
}

qreal CollectionViewDelegate::collectionViewMinimumInteritemSpacingForSectionAtIndex(CollectionView *collectionView, int section)
{
    (void)section;
    return collectionView->minimumInteritemSpacing();
}

} // namespace platform
