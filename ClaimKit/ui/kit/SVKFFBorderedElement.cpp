/*
 * Draws a box on a view from three overridable values: border colour, border width and background.
 * The style step reads them through virtual calls, so a subclass changes the look by overriding a
 * getter. The border can also be redrawn alone in another colour.
 */
#include "ClaimKit/ui/kit/SVKFFBorderedElement.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "ClaimKit/ui/kit/ViewLayer.h"
#include "platform/core/FatalError.h"

#include <QWidget>

namespace ck {

QColor SVKFFBorderedElement::elementBorderColor() const { return SVKFFColor::yellow(); }
qreal SVKFFBorderedElement::borderWidth() const { return kit::BorderedElement::borderWidth; }
QColor SVKFFBorderedElement::elementBackgroundColor() const { return SVKFFColor::white(); }

void SVKFFBorderedElement::applyStyle()
{
    setBackgroundColor(elementView(), elementBackgroundColor());
    // Applying the style again brings back the element's own border colour, replacing one given to
    // applyBorder() directly.
    applyBorder(elementBorderColor());
}

void SVKFFBorderedElement::applyBorder(const QColor &color)
{
    ViewLayer *layer = ViewLayer::of(elementView());
    layer->setBorderColor(color);
    layer->setBorderWidth(borderWidth());
}

QWidget *SVKFFBorderedElement::elementView()
{
    // This class has no QWidget base, so the cast goes across the complete object. It would give
    // null during this class's own constructor.
    auto *view = dynamic_cast<QWidget *>(this);
    if (!view)
        platform::fatalError(QStringLiteral("A bordered element must be a view"));
    return view;
}

} // namespace ck
