/*
 * Styles a button in two layers, the shared box first and then the title's colour and font, with
 * the border colour override reaching the box through a virtual call.
 */
#include "ClaimKit/ui/kit/SVKFFBorderedButtonElement.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "platform/core/FatalError.h"
#include "platform/ui/Button.h"

namespace ck {

QColor SVKFFBorderedButtonElement::elementBorderColor() const { return SVKFFColor::lightGrey(); }

void SVKFFBorderedButtonElement::applyStyle()
{
    SVKFFBorderedElement::applyStyle();
    // The element classes do not derive from Button, so only a cast across the complete object
    // finds it; null means the conformer is no button.
    auto *button = dynamic_cast<platform::Button *>(this);
    if (!button)
        platform::fatalError(QStringLiteral("A bordered button element must be a kit button"));
    button->setTitleColor(SVKFFColor::darkBlue(), platform::Button::ControlState::Normal);
    // The face changes, the size the nib gave stays.
    button->setFont(SVKFFFont::Bold.font(SVKFFFont::pointSize(button->font())));
}

} // namespace ck
