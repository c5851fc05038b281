#pragma once

#include "ClaimKit/ui/kit/SVKFFBorderedButtonElement.h"
#include "platform/ui/Button.h"

namespace ck {

// The button for a screen's main action, styled when it is made; a disabled button is drawn faded.
class SVKFFPrimaryButton : public platform::Button, public SVKFFBorderedButtonElement {
    Q_OBJECT
public:
    explicit SVKFFPrimaryButton(QWidget *parent = nullptr);
    explicit SVKFFPrimaryButton(const QString &title, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace ck
