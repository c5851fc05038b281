#pragma once

#include "ClaimKit/ui/kit/SVKFFBorderedElement.h"
#include "platform/ui/CollectionViewCell.h"

#include <QPointer>

namespace platform {
class ImageView;
}

namespace ck {


// One picture of the chooser: the picture on black, with the kit's thick light-grey border.
class MultiImageCollectionViewCell : public platform::CollectionViewCell, public SVKFFBorderedElement {
    Q_OBJECT

public:
    static inline const QString reuseIdentifier = QStringLiteral("MultiImageCell");

    explicit MultiImageCollectionViewCell(QWidget *parent = nullptr);

    platform::ImageView *image() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<platform::ImageView> m_image;
};

} // namespace ck
