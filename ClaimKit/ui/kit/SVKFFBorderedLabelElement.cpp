#include "ClaimKit/ui/kit/SVKFFBorderedLabelElement.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "platform/core/FatalError.h"

#include <QLabel>
#include <QPalette>

namespace ck {

void SVKFFBorderedLabelElement::applyStyle()
{
    SVKFFBorderedElement::applyStyle();
    auto *label = dynamic_cast<QLabel *>(this);
    if (!label)
        platform::fatalError(QStringLiteral("A bordered label element must be a label"));
    label->setFont(SVKFFFont::Regular.font(SVKFFFont::pointSize(label->font())));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SVKFFColor::darkText());
    label->setPalette(palette);
}

} // namespace ck
