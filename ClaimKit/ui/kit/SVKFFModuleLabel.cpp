#include "ClaimKit/ui/kit/SVKFFModuleLabel.h"

#include "ClaimKit/ui/kit/KitMetrics.h"

#include <QPainter>
#include <QStyle>

namespace ck {

SVKFFModuleLabel::SVKFFModuleLabel(QWidget *parent) : QLabel(parent)
{
    applyStyle();
}

SVKFFModuleLabel::SVKFFModuleLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    applyStyle();
}

QRect SVKFFModuleLabel::textRect() const
{
    return QRectF(rect()).marginsRemoved(kit::ModuleLabel::textInsets).toRect();
}

void SVKFFModuleLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    style()->drawItemText(&painter, textRect(), flags, palette(), isEnabled(), text(), foregroundRole());
}

} // namespace ck
