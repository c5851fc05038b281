#include "platform/dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cmath>
#include <limits>
#include <mutex>
#include <shared_mutex>

namespace platform {

namespace {

int poolPriority(QueuePriority priority)
{
    switch (priority) {
    case QueuePriority::UserInteractive: return 4;
    case QueuePriority::UserInitiated: return 3;
    case QueuePriority::Default: return 2;
    case QueuePriority::Utility: return 1;
    case QueuePriority::Background: return 0;
    }
    return 2;
}

int milliseconds(double seconds)
{
    const double ms = std::ceil(seconds * 1000.0);
    if (!(ms < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

// The process's pool goes with the application object (after its post routines) or, without one,
// with Qt's own exit handler for it; work posted after that has no pool to run on. Posts hold the
// lock shared while they hand work to the pool, and the pool's end waits for them.
std::shared_mutex &poolLock()
{
    static auto *const lock = new std::shared_mutex; // lives for the process
    return *lock;
}
bool g_poolGone = false; // under poolLock()

void markPoolGone()
{
    std::unique_lock lock(poolLock());
    g_poolGone = true;
}

// Made after the pool, so that it goes before Qt's record of it at exit.
struct PoolEnd {
    PoolEnd()
    {
        QThreadPool::globalInstance();
        qAddPostRoutine(&markPoolGone);
    }
    ~PoolEnd() { markPoolGone(); }
};

QCoreApplication *mainApplication(const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    // Before the application exists or after it has gone there is no main queue to run on.
    if (!application && work)
        qWarning("MainQueue: no application object; work dropped");
    return application;
}

} // namespace

void MainQueue::async(std::function<void()> work)
{
    QCoreApplication *application = mainApplication(work);
    if (!application || !work)
        return;
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

void MainQueue::async(const QObject *context, std::function<void()> work)
{
    // No context: it is gone already, and so is the reason to run.
    if (!context || !mainApplication(work) || !work)
        return;
    // Work runs on the context's thread; for the main queue that must be the main thread.
    Q_ASSERT_X(context->thread() == QCoreApplication::instance()->thread(), "MainQueue::async",
               "the context lives on another thread");
    // A deleted QObject takes its posted events with it, so the work is dropped with it.
    QMetaObject::invokeMethod(const_cast<QObject *>(context), std::move(work), Qt::QueuedConnection);
}

void MainQueue::after(double seconds, std::function<void()> work)
{
    if (!(seconds > 0)) {
        async(std::move(work));
        return;
    }
    // Timers belong to the thread that starts them, so the timer is started on the main thread.
    const int delay = milliseconds(seconds);
    auto start = [delay, work = std::move(work)]() mutable {
        QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(), std::move(work));
    };
    if (isCurrent())
        start();
    else
        async(std::move(start));
}

void MainQueue::after(double seconds, const QObject *context, std::function<void()> work)
{
    if (!(seconds > 0)) {
        async(context, std::move(work));
        return;
    }
    if (!context || !work)
        return;
    // Started on the main thread, as above; the start itself is the context's work, so a context
    // that dies before it is never timed, and one that dies while timed cancels its timer.
    const int delay = milliseconds(seconds);
    auto start = [delay, context, work = std::move(work)]() mutable {
        QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(work));
    };
    if (isCurrent())
        start();
    else
        async(context, std::move(start));
}

bool MainQueue::isCurrent()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void GlobalQueue::async(QueuePriority priority, std::function<void()> work)
{
    if (!work)
        return;
    static const PoolEnd end;
    {
        std::shared_lock lock(poolLock());
        QThreadPool *pool = g_poolGone ? nullptr : QThreadPool::globalInstance();
        if (pool) {
            pool->start(std::move(work), poolPriority(priority));
            return;
        }
    }
    // Dropped: what the work holds is let go here, outside the lock.
}

} // namespace platform
