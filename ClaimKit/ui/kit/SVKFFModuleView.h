#pragma once

#include "ClaimKit/ui/kit/SVKFFBorderedElement.h"

#include <QColor>
#include <QWidget>

namespace ck {

// A box with a thick coloured border, the kit's module. Its border colour can be set from a nib
// ("borderColor" property); the background stays what the view was given.
class SVKFFModuleView : public QWidget, public SVKFFBorderedElement {
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
public:
    explicit SVKFFModuleView(QWidget *parent = nullptr);

    virtual QColor borderColor() const { return m_borderColor; }
    // Stores the colour and draws the border in the colour read back through borderColor().
    void setBorderColor(const QColor &color);

private:
    QColor m_borderColor;
};

} // namespace ck
