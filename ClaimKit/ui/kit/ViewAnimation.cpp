/*
 * Runs keyed animations as a chain of one-shot timers on the UiClock, and fades widgets with them.
 * animate() records a run and schedules its first tick; each tick of a live run works out the
 * progress from the clock, calls the step and schedules the next, until finish() settles the run.
 * The pending closures own the run, while the registry holds weak references, used to find an
 * earlier run under the same context and key.
 */
#include "ClaimKit/ui/kit/ViewAnimation.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/UiClock.h"

#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace ck {

namespace {

struct AnimationRun {
    QPointer<QObject> context;
    // Still serves as the registry key once the context is destroyed and the guarded pointer reads
    // null; never dereferenced.
    QObject *contextAddress = nullptr;
    QByteArray key;
    double start = 0;
    double duration = 0;
    ViewAnimation::Step step;
    ViewAnimation::Completion completion;
    // Set once by finish(). A tick still queued for a settled run sees it and ends the chain.
    bool done = false;
};

using RunKey = QPair<QObject *, QByteArray>;

// The running animation of each context and key; touched on the main thread only.
QHash<RunKey, std::weak_ptr<AnimationRun>> &runningAnimations()
{
    static QHash<RunKey, std::weak_ptr<AnimationRun>> runs;
    return runs;
}

void finish(const std::shared_ptr<AnimationRun> &run, bool finished)
{
    if (run->done)
        return;
    run->done = true;
    const RunKey key{run->contextAddress, run->key};
    // An interrupted run finishes after its successor has taken the key, so an entry is removed
    // only if it is still this run's own.
    const auto registered = runningAnimations().value(key).lock();
    if (registered == run)
        runningAnimations().remove(key);
    // Runs last: the entry is gone by now, so a completion may start a new animation under the
    // same key.
    if (run->completion)
        run->completion(finished);
}

void tick(const std::shared_ptr<AnimationRun> &run)
{
    if (run->done)
        return;
    if (!run->context) {
        finish(run, false);
        return;
    }
    // Progress follows the clock, not a count of frames, so late ticks do not stretch the
    // animation. At 0.075 s of 0.3 s the linear progress is 0.25, which easeInOut() turns into
    // 0.0625 * 2.5 = 0.15625.
    const double elapsed = UiClock::current().now() - run->start;
    const double remaining = run->duration - elapsed;
    // A frame that ends within a nanosecond of the end is the last one.
    if (remaining <= 1e-9) {
        if (run->step)
            run->step(1.0);
        finish(run, true);
        return;
    }
    if (run->step)
        run->step(ViewAnimation::easeInOut(qMax(0.0, elapsed / run->duration)));
    // The last frame falls on the end itself.
    UiClock::current().after(qMin(kit::Animation::frameInterval, remaining), [run] { tick(run); });
}

} // namespace

void ViewAnimation::animate(QObject *context, const QByteArray &key, double duration, Step step,
                            Completion completion)
{
    auto run = std::make_shared<AnimationRun>();
    run->context = context;
    run->contextAddress = context;
    run->key = key;
    run->start = UiClock::current().now();
    run->duration = duration;
    run->step = std::move(step);
    run->completion = std::move(completion);

    const RunKey runKey{context, key};
    if (const auto earlier = runningAnimations().value(runKey).lock()) {
        // The platform hands an interrupted animation's completion "not finished" right away.
        UiClock::current().after(0, [earlier] { finish(earlier, false); });
    }
    runningAnimations().insert(runKey, run);
    // With a duration of 0 or less the first tick finds nothing remaining and goes straight to the
    // end state, so tick() never divides by zero.
    UiClock::current().after(duration > 0 ? kit::Animation::frameInterval : 0, [run] { tick(run); });
}

qreal ViewAnimation::easeInOut(qreal linearProgress)
{
    const qreal t = qBound(0.0, linearProgress, 1.0);
    return t * t * (3 - 2 * t);
}

void setAlpha(QWidget *view, qreal alpha)
{
    const qreal bounded = qBound(0.0, alpha, 1.0);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    if (bounded >= 1.0) {
        // An opaque view needs no off-screen pass.
        if (effect)
            view->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(bounded);
}

qreal alpha(const QWidget *view)
{
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(view->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void animateAlpha(QWidget *view, qreal to, double duration, ViewAnimation::Completion completion)
{
    // Read at the start, so a fade that replaces a running one goes on from the alpha reached so
    // far, without a jump.
    const qreal from = alpha(view);
    QPointer<QWidget> target(view);
    ViewAnimation::animate(
        view, QByteArrayLiteral("alpha"), duration,
        [target, from, to](qreal progress) {
            if (target)
                setAlpha(target, from + (to - from) * progress);
        },
        std::move(completion));
}

} // namespace ck
