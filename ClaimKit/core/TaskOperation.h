#pragma once

#include "ClaimKit/core/Task.h"

#include <platform/dispatch/OperationQueue.h>
#include <platform/dispatch/Semaphore.h>

#include <memory>
#include <mutex>

namespace ck {

// The name of the notification a task operation posts, with itself as sender, when a failed
// attempt is to be retried.
inline constexpr char TaskFailedNotification[] = "TaskFailedNotification";

// Runs one attempt of its task on the task queue's worker, blocking it until the attempt has
// completed, and decides whether a failure is retried.
class TaskOperation : public platform::Operation, public std::enable_shared_from_this<TaskOperation> {
public:
    // Takes its own copy of the task.
    static std::shared_ptr<TaskOperation> make(const Task &task);

    void main() override;
    // A fresh operation with a copy of the task (retry count and handler kept); no dependency,
    // not cancelled.
    std::shared_ptr<TaskOperation> copy() const;

    const std::shared_ptr<Task> &task() const { return m_task; }

protected:
    // The queue is closing while the attempt runs: the worker stops waiting for its outcome.
    void interrupt() override;

private:
    explicit TaskOperation(std::shared_ptr<Task> task);
    // True when a retry was scheduled.
    bool handle(const RequestError &error);

    std::shared_ptr<Task> m_task;
    std::mutex m_mutex;
    // Under m_mutex: the running attempt's wait, and whether the queue has interrupted it.
    std::shared_ptr<platform::Semaphore> m_attempt;
    bool m_interrupted = false;
};

} // namespace ck
