#pragma once

#include "ClaimKit/ui/kit/SVKFFStyleElement.h"

#include <QColor>

class QWidget;

namespace ck {

// A boxed element with a thick border: a view of the kit's module look. These defaults are the
// plain views'; buttons and labels take theirs from SVKFFBorderedButtonElement and
// SVKFFBorderedLabelElement. A conformer is a QWidget.
class SVKFFBorderedElement : public SVKFFStyleElement {
public:
    virtual QColor elementBorderColor() const;
    virtual qreal borderWidth() const;
    virtual QColor elementBackgroundColor() const;

    // The plain style: the element background, then the border in the element border colour.
    void applyStyle() override;
    // The view's layer border in `color`, borderWidth() wide. Shared by every conformer.
    void applyBorder(const QColor &color);

protected:
    QWidget *elementView();
};

} // namespace ck
