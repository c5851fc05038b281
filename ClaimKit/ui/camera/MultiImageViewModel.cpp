/*
 * Fills a new data source with the pictures and the label before attaching it, so the view finds
 * them at its first question. With a null view the source is filled but attached to nothing.
 */
#include "ClaimKit/ui/camera/MultiImageViewModel.h"

namespace ck {

MultiImageViewModel::MultiImageViewModel(platform::CollectionView *view, std::vector<QImage> images,
                                         std::optional<QString> headerLabel)
    : collectionView(view), dataSource(std::make_unique<MultiImageDataSource>())
{
    dataSource->images = std::move(images);
    dataSource->headerLabel = std::move(headerLabel);
    if (collectionView)
        collectionView->setDataSource(dataSource.get());
}

} // namespace ck
