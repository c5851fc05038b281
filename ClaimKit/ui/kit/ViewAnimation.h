#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class QObject;
class QWidget;

namespace ck {

// The platform's view animations on the UiClock: `step` gets the eased progress (0 to 1] on every
// frame, then `completion` runs once with whether the animation reached its end. It ends early,
// with false, when `context` is destroyed or when a later animation with the same key starts on
// the same context. A duration of 0 or less applies the end state on the next turn of the clock.
// Main thread only.
class ViewAnimation {
public:
    using Step = std::function<void(qreal progress)>;
    using Completion = std::function<void(bool finished)>;

    static void animate(QObject *context, const QByteArray &key, double duration, Step step,
                        Completion completion = {});

    // The platform's default curve, slow at both ends.
    static qreal easeInOut(qreal linearProgress);
};

// A view's opacity, as the platform's alpha (1: opaque, 0: invisible).
void setAlpha(QWidget *view, qreal alpha);
qreal alpha(const QWidget *view);
// Fades `view` from its current alpha to `to` over `duration` seconds.
void animateAlpha(QWidget *view, qreal to, double duration, ViewAnimation::Completion completion = {});

} // namespace ck
