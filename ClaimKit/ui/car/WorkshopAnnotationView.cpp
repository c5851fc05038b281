/*
 * Draws the pin as one yellow shape, a rounded tag with a triangle below, and fits the
 * annotation's title inside it. The size set in the constructor and the centre offset of half its
 * height work with the triangle's tip at the bottom centre of the rectangle, so moving the tip
 * would shift the pin off its position.
 */
#include "ClaimKit/ui/car/WorkshopAnnotationView.h"

#include "ClaimKit/ui/kit/CarMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "platform/maps/MapAnnotation.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace ck {

namespace {
constexpr QSizeF kSize = kit::WorkshopTag::size;
constexpr qreal kTagHeight = kit::WorkshopTag::tagHeight;
constexpr qreal kMinimumPointSize = kit::WorkshopTag::minimumPointSize;
constexpr qreal kTitleSize = kit::WorkshopTag::titleSize;
} // namespace

WorkshopAnnotationView::WorkshopAnnotationView(std::shared_ptr<platform::MapAnnotation> annotation)
    : platform::AnnotationView(std::move(annotation), reuseIdentifier)
{
    setSize(kSize);
    // The tag's point touches the workshop's position.
    setCenterOffset(QPointF(0, -kSize.height() / 2));
}

QString WorkshopAnnotationView::titleText() const
{
    return annotation() ? annotation()->title().value_or(QString()) : QString();
}

void WorkshopAnnotationView::paint(QPainter &painter, const QRectF &rect) const
{
    // The tag is inset by 4 and the text by another 8 on each side: a width of 200 leaves 192 for
    // the tag and 176 for the title.
    const QRectF tag(rect.left() + 4, rect.top() + 4, rect.width() - 8, kTagHeight);
    QPainterPath shape;
    shape.addRoundedRect(tag, 6, 6);
    const QPointF tip(rect.center().x(), rect.bottom());
    QPolygonF pointer({QPointF(tip.x() - 8, tag.bottom()), QPointF(tip.x() + 8, tag.bottom()), tip});
    shape.addPolygon(pointer);
    // Merges the tag and the triangle into a single outline before filling.
    painter.fillPath(shape.simplified(), SVKFFColor::yellow());
    QFont font = SVKFFFont::Regular.font(kTitleSize);
    const QRectF text = tag.adjusted(8, 0, -8, 0);
    const QString title = titleText();
    // Goes down one point at a time and builds new metrics for each pass, because QFontMetricsF
    // keeps the font it was created with.
    while (font.pointSizeF() > kMinimumPointSize && QFontMetricsF(font).horizontalAdvance(title) > text.width())
        font.setPointSizeF(font.pointSizeF() - 1);
    painter.setFont(font);
    painter.setPen(SVKFFColor::black());
    // A title still too wide at the smallest size is cut with an ellipsis.
    painter.drawText(text, Qt::AlignCenter, QFontMetricsF(font).elidedText(title, Qt::ElideRight, text.width()));
}

} // namespace ck
