/*
 * Adds a label's font and text colour on top of the shared box, ending the process when the
 * conformer is no platform label.
 */
#include "ClaimKit/ui/kit/SVKFFBorderedLabelElement.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "platform/core/FatalError.h"
#include "platform/ui/Label.h"

namespace ck {

void SVKFFBorderedLabelElement::applyStyle()
{
    SVKFFBorderedElement::applyStyle();
    auto *label = dynamic_cast<platform::Label *>(this);
    if (!label)
        platform::fatalError(QStringLiteral("A bordered label element must be a label"));
    // The current size is read before the font is replaced, so only the cut changes.
    label->setFont(SVKFFFont::Regular.font(SVKFFFont::pointSize(label->font())));
    label->setTextColor(SVKFFColor::darkText());
}

} // namespace ck
