#include "platform/dispatch/OperationQueue.h"

#include <QDebug>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

Operation::~Operation() = default;

void Operation::interrupt() {}

void Operation::cancel()
{
    m_cancelled = true;
    Wake wake;
    {
        std::lock_guard lock(m_mutex);
        wake = m_wakeQueue;
    }
    // A waiting operation may now be dropped, which lets its dependents go on.
    if (wake)
        wake();
}

void Operation::addDependency(std::shared_ptr<Operation> dependency)
{
    if (!dependency || dependency.get() == this)
        return;
    Wake wake;
    {
        std::lock_guard lock(m_mutex);
        m_dependencies.push_back(dependency);
        wake = m_wakeQueue;
    }
    // Already queued: the queue must hear when the new dependency finishes.
    if (wake)
        dependency->notifyWhenFinished(wake);
}

void Operation::removeDependency(const std::shared_ptr<Operation> &dependency)
{
    Wake wake;
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_dependencies, dependency);
        wake = m_wakeQueue;
    }
    if (wake)
        wake();
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const
{
    std::lock_guard lock(m_mutex);
    return m_dependencies;
}

bool Operation::isReady() const
{
    std::lock_guard lock(m_mutex);
    return std::all_of(m_dependencies.begin(), m_dependencies.end(),
                       [](const auto &dependency) { return dependency->isFinished(); });
}

bool Operation::notifyWhenFinished(const Wake &wake)
{
    std::lock_guard lock(m_mutex);
    if (m_finished)
        return false;
    m_whenFinished.push_back(wake);
    return true;
}

std::vector<Operation::Wake> Operation::finish()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_wakeQueue = nullptr;
    return std::exchange(m_whenFinished, {});
}

BlockOperation::BlockOperation(std::function<void()> block)
    : m_block(std::move(block))
{
}

void BlockOperation::main()
{
    if (m_block)
        m_block();
}

namespace {

// Threads a queue may use when its count is not limited. Operations may block (a request waiting
// on a semaphore), so each queue has threads of its own rather than the process-wide pool's.
int unlimitedThreadCount()
{
    return std::max(QThread::idealThreadCount(), 4);
}

// The queue (its Private) and the operation this thread is running or letting go of, null
// elsewhere: a queue destroyed by its own operation must not wait for that operation.
thread_local const void *t_runningQueue = nullptr;
thread_local const Operation *t_runningOperation = nullptr;

} // namespace

struct OperationQueue::Private {
    mutable std::mutex mutex;
    std::condition_variable changed;
    QString name;
    int maxConcurrent = kDefaultMaxConcurrentOperationCount;
    bool suspended = false;
    bool closing = false;
    std::deque<std::shared_ptr<Operation>> pending;
    std::vector<std::shared_ptr<Operation>> running;
    // Wake-ups of operations that finished while the mutex was held: they may lock other queues
    // (or this one), so they run only once it is released (unlockAndWake).
    std::vector<Operation::Wake> wakes;
    // Makes this queue look at its waiting operations again; safe from any thread once the
    // mutex is not held, and a no-op once the queue has gone.
    Operation::Wake wakeThis;
    QThreadPool pool;

    int limit() const { return maxConcurrent > 0 ? maxConcurrent : unlimitedThreadCount(); }

    // Called with the mutex held.
    void finish(const std::shared_ptr<Operation> &operation)
    {
        for (auto &wake : operation->finish())
            wakes.push_back(std::move(wake));
    }

    // Starts as many ready operations as the limit allows, in the order added; one that waits on
    // a dependency keeps its place. Called with the mutex held.
    void startReady()
    {
        for (auto it = pending.begin();
             it != pending.end() && !suspended && !closing && static_cast<int>(running.size()) < limit();) {
            const std::shared_ptr<Operation> operation = *it;
            if (operation->isCancelled()) {
                it = pending.erase(it);
                finish(operation);
                continue;
            }
            if (!operation->isReady()) {
                ++it;
                continue;
            }
            it = pending.erase(it);
            running.push_back(operation);
            operation->m_executing = true;
            pool.start([this, held = operation]() mutable { run(std::move(held)); });
        }
        changed.notify_all();
    }

    // Releases the mutex, then runs the wake-ups collected under it.
    void unlockAndWake(std::unique_lock<std::mutex> &lock)
    {
        std::vector<Operation::Wake> toRun = std::exchange(wakes, {});
        lock.unlock();
        for (const auto &wake : toRun)
            wake();
    }

    // The worker's copy of the operation is the last to go: the operation may hold the last
    // reference to this queue, which then ends on this thread, knowing it as its own.
    void run(std::shared_ptr<Operation> operation)
    {
        t_runningQueue = this;
        t_runningOperation = operation.get();
        if (!operation->isCancelled())
            operation->main();
        {
            std::unique_lock lock(mutex);
            operation->m_executing = false;
            running.erase(std::find(running.begin(), running.end(), operation));
            finish(operation);
            startReady();
            unlockAndWake(lock);
        }
        operation.reset();
        t_runningQueue = nullptr;
        t_runningOperation = nullptr;
    }

    void finishPendingAsCancelled()
    {
        for (const auto &operation : pending) {
            operation->m_cancelled = true;
            finish(operation);
        }
        pending.clear();
    }
};

OperationQueue::OperationQueue(QString name)
    : d(std::make_shared<Private>())
{
    d->name = std::move(name);
    d->pool.setObjectName(d->name);
    d->pool.setMaxThreadCount(unlimitedThreadCount());
    d->wakeThis = [weak = std::weak_ptr<Private>(d)] {
        if (const auto queue = weak.lock()) {
            std::unique_lock lock(queue->mutex);
            queue->startReady();
            queue->unlockAndWake(lock);
        }
    };
}

OperationQueue::~OperationQueue()
{
    // Destroyed by one of its own operations, or as its worker let go of one (it held the last
    // reference): that operation cannot return before this does, so it is not waited for.
    const bool fromOwnOperation = t_runningQueue == d.get();
    std::vector<std::shared_ptr<Operation>> running;
    size_t ownOperations = 0; // the calling operation, while it still counts as running
    {
        std::unique_lock lock(d->mutex);
        if (fromOwnOperation)
            ownOperations = size_t(std::count_if(d->running.begin(), d->running.end(),
                                                 [](const auto &operation) { return operation.get() == t_runningOperation; }));
        d->closing = true;
        d->finishPendingAsCancelled();
        running = d->running;
        for (const auto &operation : running)
            operation->m_cancelled = true;
        d->unlockAndWake(lock);
    }
    // Outside the lock: an interrupted operation may finish (and so take the lock) at once. The
    // operation that destroys the queue is not interrupted: it is not waiting for anything.
    for (const auto &operation : running) {
        if (!fromOwnOperation || operation.get() != t_runningOperation)
            operation->interrupt();
    }
    running.clear();
    {
        std::unique_lock lock(d->mutex);
        const auto limit = std::chrono::duration<double>(kCloseTimeLimit);
        if (!d->changed.wait_for(lock, limit, [&] { return d->running.size() <= ownOperations; })) {
            qWarning("OperationQueue \"%s\": %d operation(s) still running after %.0f s; left to finish on their own",
                     qPrintable(d->name), int(d->running.size() - ownOperations), kCloseTimeLimit);
            // Their workers still use the queue's state and threads: those stay for the rest of
            // the process rather than be destroyed under them.
            lock.unlock();
            static_cast<void>(new std::shared_ptr<Private>(std::move(d)));
            return;
        }
        // Operations that finished meanwhile told their dependents' queues already (run()).
    }
    if (fromOwnOperation) {
        // This thread is one of the pool's, and a pool cannot be ended from its own thread: a
        // thread of its own ends it once the calling operation has returned.
        std::thread([d = std::move(d)]() mutable {
            d->pool.waitForDone();
            d.reset();
        }).detach();
        return;
    }
    // The last worker may still be returning from run(); let it leave before Private goes.
    d->pool.waitForDone();
}

QString OperationQueue::name() const
{
    std::lock_guard lock(d->mutex);
    return d->name;
}

void OperationQueue::setName(const QString &name)
{
    std::lock_guard lock(d->mutex);
    d->name = name;
    d->pool.setObjectName(name);
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(d->mutex);
    return d->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    std::unique_lock lock(d->mutex);
    d->maxConcurrent = count > 0 ? count : kDefaultMaxConcurrentOperationCount;
    d->pool.setMaxThreadCount(std::max(d->limit(), unlimitedThreadCount()));
    d->startReady();
    d->unlockAndWake(lock);
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation || operation->isExecuting() || operation->isFinished())
        return;
    {
        std::lock_guard lock(operation->m_mutex);
        if (operation->m_wakeQueue)
            return; // on a queue already
        operation->m_wakeQueue = d->wakeThis;
    }
    // A dependency that finishes later (on any queue) makes this queue look again.
    for (const auto &dependency : operation->dependencies())
        dependency->notifyWhenFinished(d->wakeThis);
    std::unique_lock lock(d->mutex);
    if (d->closing) {
        lock.unlock();
        std::lock_guard operationLock(operation->m_mutex);
        operation->m_wakeQueue = nullptr;
        return;
    }
    d->pending.push_back(std::move(operation));
    d->startReady();
    d->unlockAndWake(lock);
}

void OperationQueue::addOperation(std::function<void()> block)
{
    addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(d->mutex);
    return d->suspended;
}

void OperationQueue::setSuspended(bool suspended)
{
    std::unique_lock lock(d->mutex);
    d->suspended = suspended;
    d->startReady();
    d->unlockAndWake(lock);
}

void OperationQueue::cancelAllOperations()
{
    std::unique_lock lock(d->mutex);
    d->finishPendingAsCancelled();
    // Running operations are told; they end when their main() sees it and returns.
    for (const auto &operation : d->running)
        operation->m_cancelled = true;
    d->changed.notify_all();
    d->unlockAndWake(lock);
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->pending.size() + d->running.size());
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(d->mutex);
    d->changed.wait(lock, [this] { return d->pending.empty() && d->running.empty(); });
}

} // namespace platform
