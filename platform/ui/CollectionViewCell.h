#pragma once

#include "platform/ui/ReusableView.h"

namespace platform {

// The base of collection items; the collection view sizes it to its item's frame.
class CollectionViewCell : public ReusableView {
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget *parent = nullptr);
};

} // namespace platform
