#pragma once

#include "ClaimKit/ui/kit/SVKFFBorderedElement.h"

namespace ck {

// The bordered element defaults of labels: the plain border and background, then the regular cut
// at the label's size in the dark text colour. A conformer is a platform label.
class SVKFFBorderedLabelElement : public SVKFFBorderedElement {
public:
    void applyStyle() override;
};

} // namespace ck
