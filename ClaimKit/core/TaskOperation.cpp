/*
 * Wraps an asynchronous task attempt in a blocking operation, which is what keeps the serial queue
 * serial. main() starts the attempt and waits on a semaphore that the completion signals, or
 * interrupt() if the queue closes first. A failure goes through handle(), which either posts the
 * retry notification or leaves the error to the task's handler.
 */
#include "ClaimKit/core/TaskOperation.h"

#include "ClaimKit/core/Logger.h"

#include <platform/dispatch/Semaphore.h>
#include <platform/notifications/NotificationCenter.h>

namespace ck {

namespace {
constexpr char kLogFile[] = "Networking/TaskOperation";
}

TaskOperation::TaskOperation(std::shared_ptr<Task> task) : m_task(std::move(task)) {}

std::shared_ptr<TaskOperation> TaskOperation::make(const Task &task)
{
    std::shared_ptr<TaskOperation> operation(new TaskOperation(task.clone()));
    // A cloned task may still carry the link to its earlier operation, so it is set anew; being
    // weak, it forms no ownership cycle.
    operation->m_task->underlayingOperation = operation;
    return operation;
}

std::shared_ptr<TaskOperation> TaskOperation::copy() const
{
    return make(*m_task);
}

void TaskOperation::main()
{
    if (isCancelled())
        return;
    const QString name = m_task->typeName();
    Logger::debug(name + QStringLiteral(": Started."), kLogFile, QStringLiteral("main()"), __LINE__);
    // Shared with the completion, which may still run after an interrupt has let main() return.
    auto semaphore = std::make_shared<platform::Semaphore>(0);
    auto self = shared_from_this();
    m_task->execute([self, semaphore, name](const JSONResult &outcome) {
        const auto &handler = self->m_task->taskCompletionHandler();
        if (outcome.isSuccess()) {
            Logger::debug(name + QStringLiteral(": Succeeded."), kLogFile, QStringLiteral("main()"), __LINE__);
            if (handler)
                handler(outcome);
        } else {
            Logger::debug(name + QStringLiteral(": Failed."), kLogFile, QStringLiteral("main()"), __LINE__);
            // Counted before handle(), so the copy made for a retry carries the new count.
            self->m_task->retryCount += 1;
            // The handler hears of a failure only when no retry follows.
            if (!self->handle(*outcome.error()) && handler)
                handler(outcome);
        }
        // Signalled last, so without an interrupt the operation stays unfinished while handle()
        // runs. If execute() completed before returning, the wait below passes at once.
        semaphore->signal();
    });
    bool interrupted = false;
    {
        std::lock_guard lock(m_mutex);
        m_attempt = semaphore;
        interrupted = m_interrupted;
    }
    // Interrupted before the wait was known, interrupt() found nothing to end.
    if (!interrupted)
        semaphore->wait();
    Logger::debug(name + QStringLiteral(": Finished. \n"), kLogFile, QStringLiteral("main()"), __LINE__);
}

void TaskOperation::interrupt()
{
    std::lock_guard lock(m_mutex);
    m_interrupted = true;
    if (m_attempt)
        m_attempt->signal();
}

bool TaskOperation::handle(const RequestError &error)
{
    Logger::error(QStringLiteral("retry count: ") + QString::number(m_task->retryCount) + QStringLiteral(" - RequestError: ")
                      + error.description(),
                  kLogFile, QStringLiteral("handle"), __LINE__);
    // With a maximum of 3, failures 1 to 3 are retried and the fourth is final.
    if (m_task->retryCount <= Task::maxRetryCount && error.isDataTaskError() && !isCancelled()) {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(TaskFailedNotification), this);
        return true;
    }
    Logger::error(QStringLiteral("Cannot retry ") + m_task->typeName() + QStringLiteral(". Request is lost."), kLogFile,
                  QStringLiteral("handle"), __LINE__);
    return false;
}

} // namespace ck
