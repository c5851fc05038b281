#pragma once

#include "ClaimKit/ui/kit/SVKFFBorderedElement.h"

namespace ck {

// The bordered element defaults of buttons: a light grey border and the button style. A conformer
// is a platform button.
class SVKFFBorderedButtonElement : public SVKFFBorderedElement {
public:
    QColor elementBorderColor() const override;
    // The plain style, then the normal state's title colour and the bold cut at the title's size.
    void applyStyle() override;
};

} // namespace ck
