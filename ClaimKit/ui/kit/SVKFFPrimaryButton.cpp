#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"

#include "ClaimKit/ui/kit/KitButtonStyle.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"

#include <QEvent>

namespace ck {

SVKFFPrimaryButton::SVKFFPrimaryButton(QWidget *parent) : SVKFFPrimaryButton(QString(), parent) {}

SVKFFPrimaryButton::SVKFFPrimaryButton(const QString &title, QWidget *parent) : platform::Button(parent)
{
    applyKitButtonStyle(*this);
    setText(title);
    // What a nib gives a button's title unless it says otherwise; the style keeps the size.
    setFont(SVKFFFont::Regular.font(kit::PrimaryButton::defaultTitleSize));
    applyStyle();
}

void SVKFFPrimaryButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        setAlpha(this, isEnabled() ? kit::PrimaryButton::enabledAlpha : kit::PrimaryButton::disabledAlpha);
    platform::Button::changeEvent(event);
}

} // namespace ck
