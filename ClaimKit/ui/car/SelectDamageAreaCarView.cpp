#include "ClaimKit/ui/car/SelectDamageAreaCarView.h"

#include "ClaimKit/car/CarDamageAreas.h"
#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/ui/kit/CarMetrics.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"

#include <platform/notifications/NotificationCenter.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ck {

namespace {
constexpr qreal kMarkDivisor = kit::DamageAreaScreen::markDivisor;
constexpr qreal kMarkLineWidth = kit::DamageAreaScreen::markLineWidth;
constexpr qreal kMarkFillAlpha = kit::DamageAreaScreen::markFillAlpha;
} // namespace

SelectDamageAreaCarView::SelectDamageAreaCarView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("selectDamageAreaCarView"));
}

void SelectDamageAreaCarView::tap(QPointF point)
{
    const CarDamageAreas areas(width(), height());
    m_selectedArea = areas.area(point.x(), point.y());
    const qreal d = width() / kMarkDivisor;
    const qreal e = height() / kMarkDivisor;
    // The mark's origin is half its width up and left of the tap in both directions; the ring is
    // drawn in its middle.
    m_mark = QRectF(point.x() - d / 2, point.y() - d / 2, d, e);
    if (m_selectedArea) {
        CK_LOG_DEBUG(QStringLiteral("Damage in area: %1").arg(m_selectedArea->id));
        platform::NotificationCenter::defaultCenter().post(FrameworkConfig::Notifications::updateToSelectedDamageAreaNotification());
    }
    update();
    emit areaSelected();
}

void SelectDamageAreaCarView::mousePressEvent(QMouseEvent *event)
{
    tap(event->position());
}

void SelectDamageAreaCarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // The car from above: body, the two windows and the wheels.
    const QRectF body = area.adjusted(area.width() * 0.2, area.height() * 0.04, -area.width() * 0.2, -area.height() * 0.04);
    painter.setPen(QPen(SVKFFColor::darkText(), 2));
    painter.setBrush(SVKFFColor::offWhite());
    for (qreal y : {0.16, 0.7}) {
        painter.drawRoundedRect(QRectF(body.left() - 8, body.top() + body.height() * y, 10, body.height() * 0.12), 3, 3);
        painter.drawRoundedRect(QRectF(body.right() - 2, body.top() + body.height() * y, 10, body.height() * 0.12), 3, 3);
    }
    painter.drawRoundedRect(body, body.width() * 0.3, body.width() * 0.3);
    painter.setBrush(SVKFFColor::lightGrey());
    painter.drawRoundedRect(QRectF(body.left() + body.width() * 0.12, body.top() + body.height() * 0.26, body.width() * 0.76,
                                   body.height() * 0.1), 8, 8);
    painter.drawRoundedRect(QRectF(body.left() + body.width() * 0.14, body.top() + body.height() * 0.68, body.width() * 0.72,
                                   body.height() * 0.07), 8, 8);
    // The drawing's frame: the kit's bordered look.
    painter.setPen(QPen(SVKFFColor::yellow(), kit::BorderedElement::borderWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = kit::BorderedElement::borderWidth / 2;
    painter.drawRect(area.adjusted(inset, inset, -inset, -inset));
    if (m_mark) {
        QColor fill = SVKFFColor::yellow();
        fill.setAlphaF(kMarkFillAlpha);
        painter.setPen(QPen(SVKFFColor::yellow(), kMarkLineWidth));
        painter.setBrush(fill);
        // A circle as wide as the mark, in the middle of the mark: on a drawing taller than wide it
        // sits (H - W) / 13 below the tap, as the mark is taller than wide.
        const qreal radius = m_mark->width() / 2;
        painter.drawEllipse(m_mark->center(), radius, radius);
    }
}

} // namespace ck
