/*
 * Holds the label and border styling that the overview's views share, so that their text colour
 * and frames match. The functions keep no state; the labels belong to the parent passed in.
 */
#include "ClaimKit/ui/overview/CardStyle.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"

#include <QPainter>

namespace ck::cardstyle {

platform::Label *label(QWidget *parent, const QString &objectName, SVKFFFont cut, qreal size, const QString &text)
{
    auto *label = new platform::Label(text, parent);
    label->setObjectName(objectName);
    label->setFont(cut.font(size));
    label->setNumberOfLines(0);
    label->setTextColor(SVKFFColor::darkText());
    return label;
}

platform::Label *shrinkingLabel(QWidget *parent, const QString &objectName, SVKFFFont cut, qreal size)
{
    auto *label = new platform::Label(parent);
    label->setObjectName(objectName);
    label->setFont(cut.font(size));
    label->setTextColor(SVKFFColor::darkText());
    label->setAdjustsFontSizeToFitWidth(true);
    // The text never shrinks below half its size; beyond that it is cut off.
    label->setMinimumScaleFactor(0.5);
    return label;
}

// Call it from the view's own paintEvent(), since Qt allows painting on a widget only there.
void paintCard(QWidget *view, const QColor &border)
{
    QPainter painter(view);
    const qreal width = kit::BorderedElement::borderWidth;
    painter.fillRect(view->rect(), SVKFFColor::white());
    QPen pen(border, width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle's edge, so half its width would fall outside the view. A
    // width of 2 gives an inset of 1, which keeps the whole border visible.
    painter.drawRect(QRectF(view->rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

} // namespace ck::cardstyle
