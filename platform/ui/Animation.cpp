/*
 * Starts property, alpha and value animations and keeps a list of those running, so that they can
 * be stopped, finished early or taken over. Each start goes through track, which lists the
 * animation with its completion before starting it; complete removes the entry and then reports
 * true for a natural end or false for a stop. An animation destroyed along with its owner leaves
 * the list without its completion being run. With animations disabled, the end value is applied at
 * once and the completion follows from the event loop. The list is unguarded, so calls belong on
 * the main thread.
 */
#include "platform/ui/Animation.h"

#include "platform/ui/Alpha.h"

#include <QGraphicsOpacityEffect>
#include <QPauseAnimation>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// One animation started here. Touched on the main thread only.
struct Running {
    QPointer<QAbstractAnimation> animation;
    QPointer<QObject> target; // the animated object, to let a new animation of a property take over
    QByteArray property;
    Animation::Completion completion;
};

std::vector<Running> &running()
{
    static std::vector<Running> list;
    return list;
}

bool g_enabled = true;

QEasingCurve easing(Animation::Curve curve)
{
    switch (curve) {
    case Animation::Curve::EaseIn:
        return QEasingCurve::InCubic;
    case Animation::Curve::EaseOut:
        return QEasingCurve::OutCubic;
    case Animation::Curve::Linear:
        return QEasingCurve::Linear;
    case Animation::Curve::EaseInOut:
        break;
    }
    return QEasingCurve::InOutCubic;
}

// Rounds to the nearest millisecond, so 0.25 s gives 250, and a negative time counts as 0.
int milliseconds(double seconds) { return std::max(0, static_cast<int>(std::lround(seconds * 1000))); }

// Takes the entry of `animation` out of the list and runs its completion.
void complete(QAbstractAnimation *animation, bool finished)
{
    auto &list = running();
    const auto it = std::find_if(list.begin(), list.end(), [animation](const Running &r) { return r.animation == animation; });
    // No entry means the animation has already been completed or was not started here, so a
    // completion runs at most once.
    if (it == list.end())
        return;
    // The completion is moved out and the entry erased before it is called, because it may start
    // or stop animations, which changes the list and would invalidate the iterator.
    Animation::Completion completion = std::move(it->completion);
    list.erase(it);
    if (animation)
        animation->deleteLater();
    if (completion)
        completion(finished);
}

void stopTakenOver(QObject *target, const QByteArray &property)
{
    // Value animations are tracked without a property name, so they do not take over from one
    // another.
    if (property.isEmpty())
        return;
    for (const Running &r : running()) {
        if (r.target == target && r.property == property && r.animation) {
            Animation::stop(r.animation);
            return; // the list changed; there is at most one per property
        }
    }
}

QAbstractAnimation *track(QAbstractAnimation *animation, QObject *target, const QByteArray &property,
                          Animation::Completion completion)
{
    // The older animation of the same property is stopped first, and its completion gets false;
    // otherwise both would write the property in turn.
    stopTakenOver(target, property);
    running().push_back(Running{animation, target, property, std::move(completion)});
    QObject::connect(animation, &QAbstractAnimation::finished, animation, [animation] { complete(animation, true); });
    // QPointers to an object are already cleared when destroyed is emitted, so the entry is
    // recognised by its null pointer.
    QObject::connect(animation, &QObject::destroyed, [animation] {
        // Gone with its owner: drop the entry without running the completion, whose captures
        // may have gone too.
        auto &list = running();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [animation](const Running &r) { return r.animation.isNull() || r.animation == animation; }),
                   list.end());
    });
    // Started last: an animation of zero length can finish inside start(), and complete must find
    // its entry by then.
    animation->start();
    return animation;
}

QAbstractAnimation *withDelay(QAbstractAnimation *animation, double delay, QObject *parent)
{
    if (delay <= 0)
        return animation;
    // The group takes ownership of the animation and is what gets tracked and returned, so
    // stopping or finishing it covers the pause as well.
    auto *group = new QSequentialAnimationGroup(parent);
    group->addPause(milliseconds(delay));
    group->addAnimation(animation);
    return group;
}

// Deferred so that the caller has its return value before the completion runs, as with a real
// animation. If the context is destroyed first, the completion is dropped.
void completeLater(QObject *context, Animation::Completion completion)
{
    if (completion)
        QTimer::singleShot(0, context, [completion = std::move(completion)] { completion(true); });
}

} // namespace

QAbstractAnimation *Animation::animate(QObject *target, const QByteArray &property, const QVariant &to,
                                       double seconds, Curve curve, Completion completion, double delay)
{
    if (!g_enabled) {
        // An animation started before animations were disabled may still be running, and would
        // overwrite the value set here.
        stopTakenOver(target, property);
        target->setProperty(property.constData(), to);
        completeLater(target, std::move(completion));
        return nullptr;
    }
    auto *animation = new QPropertyAnimation(target, property, target);
    animation->setDuration(milliseconds(seconds));
    animation->setEndValue(to);
    animation->setEasingCurve(easing(curve));
    return track(withDelay(animation, delay, target), target, property, std::move(completion));
}

QAbstractAnimation *Animation::animateAlpha(QWidget *widget, qreal to, double seconds, Curve curve,
                                            Completion completion, double delay)
{
    // The effect must live through the animation; at alpha 1 it goes again (Alpha.h).
    const qreal from = alpha(widget);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        // A new opacity effect starts at 0.7 by Qt's default, so without this the widget would
        // jump before fading.
        effect->setOpacity(from);
        widget->setGraphicsEffect(effect);
    }
    QPointer<QWidget> guard(widget);
    auto done = [guard, to, completion = std::move(completion)](bool finished) {
        // The effect is removed only after a full run to 1. A stop may mean that a newer fade has
        // taken over the same effect and still needs it.
        if (guard && finished && to >= 1)
            setAlpha(guard, 1);
        if (completion)
            completion(finished);
    };
    // The effect is the target and owns the animation, so removing it midway, as setAlpha(widget,
    // 1) does, ends the fade without running the completion.
    return animate(effect, "opacity", to, seconds, curve, std::move(done), delay);
}

QAbstractAnimation *Animation::animateValue(QObject *context, const QVariant &from, const QVariant &to,
                                            double seconds, Curve curve,
                                            std::function<void(const QVariant &)> step, Completion completion)
{
    if (!g_enabled) {
        // The step still runs once, with the end value and before this returns, so the caller's
        // state arrives where the animation would have left it.
        step(to);
        completeLater(context, std::move(completion));
        return nullptr;
    }
    auto *animation = new QVariantAnimation(context);
    animation->setDuration(milliseconds(seconds));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(easing(curve));
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation, std::move(step));
    return track(animation, nullptr, {}, std::move(completion));
}

void Animation::finish(QAbstractAnimation *animation)
{
    if (!animation || animation->state() == QAbstractAnimation::Stopped)
        return;
    // Jumping to the end stops the animation and emits finished(), which runs the completion.
    animation->setCurrentTime(animation->totalDuration());
}

void Animation::stop(QAbstractAnimation *animation)
{
    if (!animation)
        return;
    // Stopping at the very end can emit finished(), which would report true. Disconnecting first
    // leaves complete below to report false; it also drops connections to that signal made
    // elsewhere.
    QObject::disconnect(animation, &QAbstractAnimation::finished, nullptr, nullptr);
    animation->stop();
    complete(animation, false);
}

void Animation::finishAll()
{
    // Completions may start new animations (a chain); finish those too, within reason.
    for (int round = 0; round < 64 && !running().empty(); ++round) {
        // Works on a copy, since finishing changes the list. An animation deleted by an earlier
        // completion reads as null here, which finish ignores.
        std::vector<QPointer<QAbstractAnimation>> now;
        for (const Running &r : running())
            now.push_back(r.animation);
        for (const auto &animation : now)
            finish(animation);
    }
}

int Animation::runningCount() { return static_cast<int>(running().size()); }

bool Animation::isEnabled() { return g_enabled; }

// Affects later starts only; animations already running carry on until they end or finishAll is
// called.
void Animation::setEnabled(bool enabled) { g_enabled = enabled; }

} // namespace platform
