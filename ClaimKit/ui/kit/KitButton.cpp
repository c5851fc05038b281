#include "ClaimKit/ui/kit/KitButton.h"

#include "ClaimKit/ui/kit/KitMetrics.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ck {

KitButton::KitButton(QWidget *parent) : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KitButton::setTitleColor(const QColor &color, ControlState state)
{
    m_titleColors.insert(state, color);
    update();
}

QColor KitButton::titleColor(ControlState state) const
{
    if (const auto own = m_titleColors.constFind(state); own != m_titleColors.constEnd())
        return *own;
    return m_titleColors.value(ControlState::Normal, palette().color(QPalette::ButtonText));
}

KitButton::ControlState KitButton::currentState() const
{
    if (!isEnabled())
        return ControlState::Disabled;
    return isDown() ? ControlState::Highlighted : ControlState::Normal;
}

QSize KitButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = metrics.horizontalAdvance(text()) + 2 * kit::PrimaryButton::titleSidePadding;
    return QSize(int(std::ceil(width)), int(kit::PrimaryButton::minimumHeight));
}

QSize KitButton::minimumSizeHint() const
{
    return QSize(int(2 * kit::PrimaryButton::titleSidePadding), int(kit::PrimaryButton::minimumHeight));
}

void KitButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(titleColor(currentState()));
    const QRectF area = QRectF(rect()).adjusted(kit::PrimaryButton::titleSidePadding, 0,
                                                -kit::PrimaryButton::titleSidePadding, 0);
    const QString title = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter, title);
}

} // namespace ck
