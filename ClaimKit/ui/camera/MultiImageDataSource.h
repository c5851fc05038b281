#pragma once

#include "platform/ui/CollectionViewDataSource.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace ck {

// The chooser's pictures, one section, one cell each, in the order of the question's alternatives.
class MultiImageDataSource : public platform::CollectionViewDataSource {
public:
    std::vector<QImage> images;
    std::optional<QString> headerLabel;

    int numberOfSectionsInCollectionView(platform::CollectionView *collectionView) override;
    int collectionViewNumberOfItemsInSection(platform::CollectionView *collectionView, int section) override;
    // A MultiImageCell showing the item's picture; any other cell is a broken set-up ("No cell to
    // work with").
    platform::CollectionViewCell *collectionViewCellForItemAtIndexPath(platform::CollectionView *collectionView,
                                                                       const platform::IndexPath &indexPath) override;
    const QImage &imageForIndexPath(const platform::IndexPath &indexPath) const;
};

} // namespace ck
