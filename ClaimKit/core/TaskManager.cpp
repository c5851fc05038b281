/*
 * Runs tasks one at a time and starts the queue over when one fails in a way worth retrying.
 * Operations go into both the platform queue and m_operations, a list guarded by m_mutex that lets
 * the manager count, cancel and copy them. A failing TaskOperation posts a notification that leads
 * to requestFailed(), which suspends the queue, replaces the waiting operations with copies and
 * resumes later.
 */
#include "ClaimKit/core/TaskManager.h"

#include "ClaimKit/core/Logger.h"

#include <platform/core/FatalError.h>
#include <platform/dispatch/Dispatch.h>

#include <algorithm>

namespace ck {

namespace {
constexpr char kLogFile[] = "Networking/TaskManager";
}

TaskManager &TaskManager::sharedManager()
{
    static TaskManager manager;
    return manager;
}

TaskManager::TaskManager() : m_queue(QStringLiteral("TaskManager"))
{
    m_queue.setMaxConcurrentOperationCount(1);
    // The callback captures this, so the destructor has to remove the observer.
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(TaskFailedNotification), nullptr,
        [this](const platform::Notification &notification) { requestFailed(notification); }, this);
}

TaskManager::~TaskManager()
{
    platform::NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void TaskManager::enqueue(const std::shared_ptr<TaskOperation> &operation)
{
    {
        // Recorded before the queue gets it: a worker may start at once, and requestFailed() must
        // find a failing operation in the list.
        std::lock_guard lock(m_mutex);
        m_operations.push_back(operation);
    }
    m_queue.addOperation(operation);
}

std::shared_ptr<TaskOperation> TaskManager::add(const Task &task, std::shared_ptr<platform::Operation> dependency)
{
    auto operation = TaskOperation::make(task);
    // Waited for whichever queue runs it; the queue being serial is not enough when it is another.
    if (dependency)
        operation->addDependency(std::move(dependency));
    // The dependency is already in place, since once queued the operation could start without
    // waiting for it.
    enqueue(operation);
    return operation;
}

std::vector<std::shared_ptr<TaskOperation>> TaskManager::operations() const
{
    std::lock_guard lock(m_mutex);
    // Finished operations are dropped whenever the list is read, which is why it is mutable.
    // Callers get a copy and go through it without holding the lock.
    std::erase_if(m_operations, [](const auto &operation) { return operation->isFinished(); });
    return m_operations;
}

int TaskManager::taskCount() const
{
    const auto queued = operations();
    return int(std::count_if(queued.begin(), queued.end(), [](const auto &op) { return !op->isCancelled(); }));
}

int TaskManager::unfinishedTaskCount() const
{
    return int(operations().size());
}

void TaskManager::resume()
{
    Logger::debug(QStringLiteral("Resuming request queue"), kLogFile, QStringLiteral("resume()"), __LINE__);
    m_queue.setSuspended(false);
}

void TaskManager::pause()
{
    Logger::debug(QStringLiteral("Suspending request queue with ") + QString::number(operations().size())
                      + QStringLiteral(" requests on queue."),
                  kLogFile, QStringLiteral("pause()"), __LINE__);
    m_queue.setSuspended(true);
}

void TaskManager::cancelAllTasks()
{
    for (const auto &operation : operations())
        operation->cancel();
}

void TaskManager::requestFailed(const platform::Notification &notification)
{
    // Suspended before anything is copied, so that the copies wait for the resume one second later
    // instead of starting at once.
    pause();
    platform::MainQueue::after(1.0, [this] { resume(); });
    std::shared_ptr<TaskOperation> failed;
    for (const auto &operation : operations()) {
        if (operation.get() == notification.sender)
            failed = operation;
    }
    if (!failed)
        platform::fatalError(QStringLiteral("No TaskQueueable to work with"));
    reEnqueue(*failed);
}

void TaskManager::reEnqueue(const TaskOperation &failed)
{
    const QString failedName = failed.task()->typeName();
    Logger::debug(QStringLiteral("Re-enqueueing task: ") + failedName, kLogFile, QStringLiteral("reEnqueue"), __LINE__);
    Logger::debug(QStringLiteral("Task on queue prior to re-enqueue: ") + failedName, kLogFile,
                  QStringLiteral("reEnqueue"), __LINE__);
    // Each copy waits for what its original waited for: a dependency re-queued here is replaced
    // by its copy, one elsewhere (another queue) still holds until it finishes.
    std::vector<std::pair<const platform::Operation *, std::shared_ptr<TaskOperation>>> copies;
    // The loop walks a snapshot that includes the failed operation, so the copies enqueued below
    // are not visited themselves.
    for (const auto &operation : operations()) {
        const QString name = operation->task()->typeName();
        if (operation->isCancelled()) {
            Logger::debug(QStringLiteral("Don't re-queue cancelled task ") + name, kLogFile, QStringLiteral("reEnqueue"),
                          __LINE__);
            continue;
        }
        // The original is cancelled so that, if still waiting, it returns from main() without
        // fetching; its copy does the work instead.
        operation->cancel();
        auto copy = operation->copy();
        for (const auto &dependency : operation->dependencies()) {
            // If B waits for A and A came first, copies already holds A with its copy, and B's
            // copy waits for that one.
            const auto replaced = std::find_if(copies.begin(), copies.end(),
                                               [&](const auto &entry) { return entry.first == dependency.get(); });
            if (replaced != copies.end())
                copy->addDependency(replaced->second);
            else if (!dependency->isFinished())
                copy->addDependency(dependency);
        }
        // The address serves only as a key for comparison. Appending and enqueueing in loop order
        // keeps the original sequence.
        copies.emplace_back(operation.get(), copy);
        enqueue(copy);
    }
}

void TaskManager::waitUntilAllTasksAreFinished()
{
    m_queue.waitUntilAllOperationsAreFinished();
}

} // namespace ck
