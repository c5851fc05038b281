#pragma once

#include "ClaimKit/ui/camera/MultiImageDataSource.h"

#include "platform/ui/CollectionView.h"

#include <QPointer>

#include <memory>

namespace ck {

// Ties the chooser's pictures to its collection view: owns the data source, which the collection
// view holds only weakly, and makes it the view's data source while the view exists.
struct MultiImageViewModel {
    MultiImageViewModel(platform::CollectionView *collectionView, std::vector<QImage> images,
                        std::optional<QString> headerLabel);

    QPointer<platform::CollectionView> collectionView;
    std::unique_ptr<MultiImageDataSource> dataSource;
};

} // namespace ck
