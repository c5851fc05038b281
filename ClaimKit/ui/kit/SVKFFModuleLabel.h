#pragma once

#include "ClaimKit/ui/kit/SVKFFBorderedLabelElement.h"

#include <QLabel>

namespace ck {

// A label in the module look: yellow border, white background, dark regular text drawn 25 points
// in from the sides and 15 from top and bottom. Its natural size does not grow by the insets.
class SVKFFModuleLabel : public QLabel, public SVKFFBorderedLabelElement {
    Q_OBJECT
public:
    explicit SVKFFModuleLabel(QWidget *parent = nullptr);
    explicit SVKFFModuleLabel(const QString &text, QWidget *parent = nullptr);

    // Where the text is drawn: the bounds shrunk by the insets.
    QRect textRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ck
