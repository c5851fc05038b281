#include "ClaimKit/ui/overview/CardStyle.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"

#include <QPainter>

namespace ck::cardstyle {

QLabel *label(QWidget *parent, const QString &objectName, SVKFFFont cut, qreal size, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setFont(cut.font(size));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SVKFFColor::darkText());
    label->setPalette(palette);
    return label;
}

void paintCard(QWidget *view, const QColor &border)
{
    QPainter painter(view);
    const qreal width = kit::BorderedElement::borderWidth;
    painter.fillRect(view->rect(), SVKFFColor::white());
    QPen pen(border, width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(view->rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

} // namespace ck::cardstyle
