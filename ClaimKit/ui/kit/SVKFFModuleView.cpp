#include "ClaimKit/ui/kit/SVKFFModuleView.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"

namespace ck {

SVKFFModuleView::SVKFFModuleView(QWidget *parent) : QWidget(parent), m_borderColor(SVKFFColor::yellow())
{
    // Content laid out in the module sits inside its border.
    const int inset = int(borderWidth());
    setContentsMargins(inset, inset, inset, inset);
    applyBorder(borderColor());
}

void SVKFFModuleView::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    applyBorder(borderColor());
}

} // namespace ck
