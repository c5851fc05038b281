#pragma once

#include "ClaimKit/ui/kit/SVKFFBorderedLabelElement.h"
#include "platform/ui/Label.h"

namespace ck {

// A platform label in the module look: yellow border, white background, dark regular text on as
// many lines as it needs, drawn 25 points in from the sides and 15 from top and bottom. Its
// natural size does not grow by the insets.
class SVKFFModuleLabel : public platform::Label, public SVKFFBorderedLabelElement {
    Q_OBJECT
public:
    explicit SVKFFModuleLabel(QWidget *parent = nullptr);
    explicit SVKFFModuleLabel(const QString &text, QWidget *parent = nullptr);

    // Where the text is drawn: the bounds shrunk by the insets.
    QRect textRect() const;

    QSize sizeHint() const override;
    // The height of the text at `width`, without the insets.
    int heightForWidth(int width) const override;

private:
    void setUp();
};

} // namespace ck
