/*
 * Draws a flat button by hand from its colours, padding and corner radius, and tells layouts how
 * large it wants to be. The setters store a value and then ask for a repaint, a new layout pass or
 * both. paintEvent picks the title's colour through currentState() and titleColor(); a one-line
 * title also takes its font from titleFont(), worked out afresh on each call from the current
 * width and text, so a resize needs no bookkeeping.
 */
#include "platform/ui/Button.h"

#include "platform/ui/ButtonKeyboard.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
const QColor kTint(0x00, 0x7a, 0xff);
const QColor kDisabled(0x8e, 0x8e, 0x93);
} // namespace

Button::Button(QWidget *parent)
    : Button(QString(), parent)
{
}

Button::Button(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    m_titleColors.insert(ControlState::Normal, kTint);
    m_titleColors.insert(ControlState::Disabled, kDisabled);
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void Button::setTitleColor(const QColor &color, ControlState state)
{
    m_titleColors.insert(state, color);
    update();
}

QColor Button::titleColor(ControlState state) const
{
    // Falls back in two steps: a state without an entry takes the normal state's colour, and
    // without that one the palette's button text. An invalid colour that was stored still counts
    // as an entry and is returned as it is.
    if (const auto own = m_titleColors.constFind(state); own != m_titleColors.constEnd())
        return *own;
    return m_titleColors.value(ControlState::Normal, palette().color(QPalette::ButtonText));
}

void Button::clearTitleColors()
{
    m_titleColors.clear();
    update();
}

void Button::setFadesTitleWhenPressed(bool fades)
{
    m_fadesTitleWhenPressed = fades;
    update();
}

Button::ControlState Button::currentState() const
{
    if (!isEnabled())
        return ControlState::Disabled;
    return isDown() ? ControlState::Highlighted : ControlState::Normal;
}

void Button::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void Button::setBorderColor(const QColor &color)
{
    m_border = color;
    update();
}

void Button::setBorderWidth(qreal width)
{
    m_borderWidth = width;
    update();
}

void Button::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void Button::setContentPadding(const QMargins &padding)
{
    m_padding = padding;
    updateGeometry();
}

void Button::setMinimumContentHeight(int height)
{
    m_minimumContentHeight = height;
    updateGeometry();
}

void Button::setWrapsTitle(bool wraps)
{
    m_wrapsTitle = wraps;
    updateGeometry();
    update();
}

void Button::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    if (m_adjustsFontSizeToFitWidth == adjusts)
        return;
    m_adjustsFontSizeToFitWidth = adjusts;
    update();
}

void Button::setMinimumFontSize(qreal size)
{
    m_minimumFontSize = size;
    update();
}

QFont Button::titleFont() const
{
    QFont shrunk = font();
    const qreal available = QRectF(rect()).marginsRemoved(QMarginsF(m_padding)).width();
    // With padding as wide as the button there is no room to scale to, and the ratio below would
    // give a size of zero or less, so the font stays as set.
    if (m_wrapsTitle || !m_adjustsFontSizeToFitWidth || available <= 0)
        return shrunk;
    // Scaled by the ratio of the widths, then a step at a time: hinting keeps the advance from
    // following the size exactly.
    const qreal advance = QFontMetricsF(shrunk).horizontalAdvance(text());
    if (advance <= available)
        return shrunk;
    // A font may be sized in pixels or in points; the title keeps the unit.
    const bool pixels = shrunk.pointSizeF() <= 0;
    auto setSize = [&shrunk, pixels](qreal size) {
        // Pixel sizes are whole numbers, so 12.75 becomes 12; a QFont takes no pixel size of zero,
        // hence the floor of 1.
        if (pixels)
            shrunk.setPixelSize(std::max(1, int(size)));
        else
            shrunk.setPointSizeF(size);
    };
    // A 17 point title that is 200 wide with 150 of room starts at 17 * 150 / 200 = 12.75; if
    // hinting leaves it too wide, the loop goes on to 12.25 and so on.
    qreal size = (pixels ? shrunk.pixelSize() : shrunk.pointSizeF()) * available / advance;
    setSize(size);
    while (size > m_minimumFontSize && QFontMetricsF(shrunk).horizontalAdvance(text()) > available) {
        size = std::max(m_minimumFontSize, size - (pixels ? 1.0 : 0.5));
        setSize(size);
    }
    return shrunk;
}

QSize Button::sizeHint() const
{
    const int border = 2 * static_cast<int>(m_borderWidth);
    QSize hint;
    if (m_wrapsTitle) {
        const QFontMetrics metrics(font());
        const QSize title(metrics.horizontalAdvance(text()), metrics.height());
        hint = title.grownBy(m_padding) + QSize(border, border);
    } else {
        const QFontMetricsF metrics(font());
        const qreal width = metrics.horizontalAdvance(text()) + m_padding.left() + m_padding.right();
        const qreal height = metrics.height() + m_padding.top() + m_padding.bottom();
        // Rounded up, since a hint a fraction too narrow would get the title cut off with an
        // ellipsis: 61.3 of text with 16 on each side is 93.3 and asks for 94.
        hint = QSize(int(std::ceil(width)) + border, int(std::ceil(height)) + border);
    }
    return hint.expandedTo(QSize(0, m_minimumContentHeight));
}

QSize Button::minimumSizeHint() const
{
    if (m_minimumContentHeight <= 0)
        return QAbstractButton::minimumSizeHint();
    // With a minimum content height set, a layout may squeeze the button down to its bare side
    // padding, leaving the title no width at all.
    return QSize(m_padding.left() + m_padding.right(), m_minimumContentHeight);
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the frame moves in by half the border: a stroke of 2 drawn
    // right on the widget's edge would lose its outer 1 to clipping.
    const qreal inset = m_borderWidth / 2;
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(frame, m_radius, m_radius);
    const bool filled = m_background.isValid() && m_background.alpha() > 0;
    if (filled) {
        QColor fill = m_background;
        if (isDown())
            fill = fill.darker(115);
        painter.fillPath(shape, fill);
    }
    if (m_borderWidth > 0 && m_border.isValid()) {
        painter.setPen(QPen(m_border, m_borderWidth));
        painter.drawPath(shape);
    }
    const ControlState state = currentState();
    QColor title = titleColor(state);
    // The fade is for buttons that show the press in no other way: a filled one darkens its
    // background instead. It multiplies the alpha, so a title at 0.5 is drawn at 0.2.
    if (state == ControlState::Highlighted && m_fadesTitleWhenPressed && !filled && !hasOwnTitleColor(state))
        title.setAlphaF(title.alphaF() * 0.4f);
    painter.setPen(title);
    if (m_wrapsTitle) {
        painter.setFont(font());
        painter.drawText(rect().marginsRemoved(m_padding), Qt::AlignCenter | Qt::TextWordWrap, text());
    } else {
        const QFont font = titleFont();
        painter.setFont(font);
        const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(m_padding));
        painter.drawText(area, Qt::AlignCenter, QFontMetricsF(font).elidedText(text(), Qt::ElideRight, area.width()));
    }
    // Inside the border, where a screen's own border drawn around the button leaves it whole.
    const int inside = int(std::ceil(m_borderWidth)) + 2;
    drawKeyboardFocus(*this, painter, rect().marginsRemoved(QMargins(inside, inside, inside, inside)));
}

void Button::keyPressEvent(QKeyEvent *event)
{
    // Keys that did not press the button go on to the base class, which handles Space and the
    // arrow keys.
    if (!pressedByKey(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace platform
