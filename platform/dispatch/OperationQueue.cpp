#include "platform/dispatch/OperationQueue.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {

Operation::~Operation() = default;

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
    QThreadPool pool;

    int limit() const { return maxConcurrent > 0 ? maxConcurrent : unlimitedThreadCount(); }

    // Starts as many pending operations as the limit allows. Called with the mutex held.
    void startReady()
    {
        while (!suspended && !closing && !pending.empty() && static_cast<int>(running.size()) < limit()) {
            std::shared_ptr<Operation> operation = std::move(pending.front());
            pending.pop_front();
            if (operation->isCancelled()) {
                operation->m_finished = true;
                continue;
            }
            running.push_back(operation);
            operation->m_executing = true;
            pool.start([this, operation] { run(operation); });
        }
        changed.notify_all();
    }

    void run(const std::shared_ptr<Operation> &operation)
    {
        if (!operation->isCancelled())
            operation->main();
        std::lock_guard lock(mutex);
        operation->m_executing = false;
        operation->m_finished = true;
        running.erase(std::find(running.begin(), running.end(), operation));
        startReady();
    }

    void finishPendingAsCancelled()
    {
        for (const auto &operation : pending) {
            operation->cancel();
            operation->m_finished = true;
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
}

OperationQueue::~OperationQueue()
{
    {
        std::unique_lock lock(d->mutex);
        d->closing = true;
        d->finishPendingAsCancelled();
        d->changed.wait(lock, [this] { return d->running.empty(); });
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
    std::lock_guard lock(d->mutex);
    d->maxConcurrent = count > 0 ? count : kDefaultMaxConcurrentOperationCount;
    d->pool.setMaxThreadCount(std::max(d->limit(), unlimitedThreadCount()));
    d->startReady();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation || operation->isExecuting() || operation->isFinished())
        return;
    std::lock_guard lock(d->mutex);
    if (d->closing)
        return;
    d->pending.push_back(std::move(operation));
    d->startReady();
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
    std::lock_guard lock(d->mutex);
    d->suspended = suspended;
    d->startReady();
}

void OperationQueue::cancelAllOperations()
{
    std::lock_guard lock(d->mutex);
    d->finishPendingAsCancelled();
    // Running operations are told; they end when their main() sees it and returns.
    for (const auto &operation : d->running)
        operation->cancel();
    d->changed.notify_all();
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
