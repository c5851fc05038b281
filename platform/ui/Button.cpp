#include "platform/ui/Button.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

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
    , m_title(kTint)
    , m_disabledTitle(kDisabled)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void Button::setTitleColor(const QColor &color)
{
    m_title = color;
    update();
}

void Button::setDisabledTitleColor(const QColor &color)
{
    m_disabledTitle = color;
    update();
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

QSize Button::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QSize title(metrics.horizontalAdvance(text()), metrics.height());
    return title.grownBy(m_padding) + QSize(2 * static_cast<int>(m_borderWidth), 2 * static_cast<int>(m_borderWidth));
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_borderWidth / 2;
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(frame, m_radius, m_radius);
    if (m_background.isValid() && m_background.alpha() > 0) {
        QColor fill = m_background;
        if (isDown())
            fill = fill.darker(115);
        painter.fillPath(shape, fill);
    }
    if (m_borderWidth > 0 && m_border.isValid()) {
        painter.setPen(QPen(m_border, m_borderWidth));
        painter.drawPath(shape);
    }
    QColor title = isEnabled() ? m_title : m_disabledTitle;
    if (isDown() && !(m_background.isValid() && m_background.alpha() > 0))
        title.setAlphaF(title.alphaF() * 0.4f);
    painter.setPen(title);
    painter.setFont(font());
    painter.drawText(rect().marginsRemoved(m_padding), Qt::AlignCenter | Qt::TextWordWrap, text());
}

} // namespace platform
