/*
 * Measures and paints a callout bubble that stands above an anchor point. frame() works out the
 * box from the two text lines, capped in width and slid sideways into the bounds, and paint()
 * calls it again with the same arguments, so the measured and the drawn box agree. Nothing is
 * cached: the object holds only its texts and fonts.
 */
#include "platform/maps/CalloutBubble.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {
constexpr double kPadding = 10;
constexpr double kPointHeight = 8;
constexpr double kRadius = 8;
constexpr double kMaxTextWidth = 260;
} // namespace

CalloutBubble::CalloutBubble(QString title, QString subtitle, const QFont &font)
    : m_title(std::move(title)), m_subtitle(std::move(subtitle)), m_titleFont(font), m_subtitleFont(font)
{
    m_titleFont.setBold(true);
    m_subtitleFont.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 0.9 : font.pointSizeF());
}

QRectF CalloutBubble::frame(QPointF anchor, const QRectF &bounds) const
{
    const QFontMetricsF title(m_titleFont);
    const QFontMetricsF subtitle(m_subtitleFont);
    // The wider line sets the width, up to the limit: a title of 400 pixels gives a box 280 wide,
    // padding included, and paint() shortens the text with an ellipsis.
    double width = std::min(kMaxTextWidth, title.horizontalAdvance(m_title));
    double height = title.height();
    if (!m_subtitle.isEmpty()) {
        width = std::max(width, std::min(kMaxTextWidth, subtitle.horizontalAdvance(m_subtitle)));
        height += subtitle.height();
    }
    const QSizeF size(width + 2 * kPadding, height + 2 * kPadding);
    double left = anchor.x() - size.width() / 2;
    // std::clamp needs its lower limit below the upper one, so a bubble wider than the bounds
    // stays centred on the anchor.
    if (bounds.width() >= size.width())
        left = std::clamp(left, bounds.left(), bounds.right() - size.width());
    return {QPointF(left, anchor.y() - kPointHeight - size.height()), size};
}

void CalloutBubble::paint(QPainter &painter, QPointF anchor, const QRectF &bounds) const
{
    const QRectF box = frame(anchor, bounds);
    // Keeps the base of the point off the rounded corners: in a box from 100 to 300 an anchor at
    // 105 gets its point at 116.
    const double pointX = std::clamp(anchor.x(), box.left() + kRadius + kPointHeight, box.right() - kRadius - kPointHeight);
    QPainterPath bubble;
    bubble.addRoundedRect(box, kRadius, kRadius);
    QPainterPath point;
    // The triangle starts one pixel inside the box, so the union has a single outline without a
    // line across the base.
    point.moveTo(pointX - kPointHeight, box.bottom() - 1);
    point.lineTo(pointX, box.bottom() + kPointHeight);
    point.lineTo(pointX + kPointHeight, box.bottom() - 1);
    point.closeSubpath();
    bubble = bubble.united(point);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawPath(bubble.translated(0, 2)); // a soft shadow
    painter.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1));
    painter.setBrush(Qt::white);
    painter.drawPath(bubble);

    const QRectF text = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFontMetricsF titleMetrics(m_titleFont);
    painter.setPen(QColor(0x1a, 0x1a, 0x1a));
    painter.setFont(m_titleFont);
    painter.drawText(QRectF(text.left(), text.top(), text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, text.width()));
    if (!m_subtitle.isEmpty()) {
        const QFontMetricsF subtitleMetrics(m_subtitleFont);
        painter.setPen(QColor(0x5a, 0x5a, 0x5a));
        painter.setFont(m_subtitleFont);
        painter.drawText(QRectF(text.left(), text.top() + titleMetrics.height(), text.width(), subtitleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, text.width()));
    }
    painter.restore();
}

} // namespace platform
