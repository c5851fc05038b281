#include "ClaimKit/ui/kit/KitButtonStyle.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "platform/ui/Button.h"

#include <QStyle>

namespace ck {

void applyKitButtonStyle(platform::Button &button)
{
    button.clearTitleColors();
    button.setFadesTitleWhenPressed(false);
    button.setWrapsTitle(false);
    const int side = int(kit::PrimaryButton::titleSidePadding);
    button.setContentPadding(QMargins(side, 0, side, 0));
    button.setMinimumContentHeight(int(kit::PrimaryButton::minimumHeight));
    button.setMinimumFontSize(kit::ButtonInput::minimumTitleSize);
    // A plain button takes focus as the style says; tapping one ends the editing of a text field.
    button.setFocusPolicy(Qt::FocusPolicy(button.style()->styleHint(QStyle::SH_Button_FocusPolicy, nullptr, &button)));
    button.unsetCursor();
    button.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace ck
