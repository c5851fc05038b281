#pragma once

#include <QByteArray>
#include <QVariant>

#include <functional>

class QAbstractAnimation;
class QObject;
class QWidget;

namespace platform {

// View animations with the platform's durations (seconds) and curves, on QPropertyAnimation.
// The completion gets true when the animation ran to its end and false when it was stopped
// (another animation of the same property took over, or its target went). Every running
// animation is known, so a test can finish them all at once (finishAll) or turn animation off
// (setEnabled(false): values are set at once and completions run on the next turn of the event
// loop). Main thread only.
class Animation {
public:
    enum class Curve { EaseInOut, EaseIn, EaseOut, Linear };
    using Completion = std::function<void(bool finished)>;

    // Animates `property` of `target` to `to`.
    static QAbstractAnimation *animate(QObject *target, const QByteArray &property, const QVariant &to,
                                       double seconds, Curve curve = Curve::EaseInOut,
                                       Completion completion = {}, double delay = 0);
    // Animates a widget's alpha (see Alpha.h) to `to`.
    static QAbstractAnimation *animateAlpha(QWidget *widget, qreal to, double seconds,
                                            Curve curve = Curve::EaseInOut, Completion completion = {},
                                            double delay = 0);
    // Animates a value from `from` to `to`, handing each step to `step` (for things that are not
    // properties, such as a scroll offset); `context` owns the animation.
    static QAbstractAnimation *animateValue(QObject *context, const QVariant &from, const QVariant &to,
                                            double seconds, Curve curve,
                                            std::function<void(const QVariant &)> step,
                                            Completion completion = {});

    // Ends one animation at its end value now (its completion runs with true) / stops it where it
    // is (its completion runs with false). Animations not started here are left alone.
    static void finish(QAbstractAnimation *animation);
    static void stop(QAbstractAnimation *animation);
    // Ends every running animation at its end value now (completions run with true).
    static void finishAll();
    static int runningCount();
    static bool isEnabled();
    static void setEnabled(bool enabled);
};

} // namespace platform
