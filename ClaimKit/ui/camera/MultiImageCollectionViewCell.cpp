#include "ClaimKit/ui/camera/MultiImageCollectionViewCell.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "platform/ui/ImageView.h"

#include <QResizeEvent>

namespace ck {

MultiImageCollectionViewCell::MultiImageCollectionViewCell(QWidget *parent) : platform::CollectionViewCell(parent)
{
    m_image = new platform::ImageView(this);
    m_image->setObjectName(QStringLiteral("multiImageCellImage"));
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents); // a tap is the cell's
    applyBorder(SVKFFColor::lightGrey());
}

void MultiImageCollectionViewCell::resizeEvent(QResizeEvent *event)
{
    platform::CollectionViewCell::resizeEvent(event);
    // The picture inside the border, which is drawn over the cell's edges.
    const int inset = int(borderWidth());
    m_image->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
}

platform::ImageView *MultiImageCollectionViewCell::image() const
{
    return m_image;
}

} // namespace ck
