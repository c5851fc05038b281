#pragma once

#include "ClaimKit/ui/kit/SVKFFColor.h"

#include <QColor>

#include <functional>

class QWidget;

namespace ck {

enum class DimDirection { In, Out };

// Darkens a view with a coloured overlay behind all of its subviews, so it tints what the content
// leaves uncovered. In: a new overlay named "dimView" fades from 0 to `alpha` over `speed` seconds.
// Out: the back-most overlay fades to `alpha` and is taken out (the colour is not used); the view's
// other subviews are never taken, and without an overlay nothing fades. The completion runs once
// the fade has ended, whether or not it ran to its end.
void dim(QWidget *view, DimDirection direction, const QColor &color, qreal alpha, double speed,
         std::function<void()> completion = {});

// A screen that darkens its root view: conformers name the view, the default does the rest.
class Dimmable {
public:
    virtual ~Dimmable() = default;
    virtual QWidget *dimmableView() = 0;
    void dim(DimDirection direction, const QColor &color, qreal alpha, double speed,
             std::function<void()> completion = {});
    void dim(DimDirection direction, qreal alpha, double speed, std::function<void()> completion = {})
    {
        dim(direction, SVKFFColor::black(), alpha, speed, std::move(completion));
    }
};

} // namespace ck
