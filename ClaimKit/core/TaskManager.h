#pragma once

#include "ClaimKit/core/TaskOperation.h"

#include <platform/dispatch/OperationQueue.h>
#include <platform/notifications/NotificationCenter.h>

#include <memory>
#include <mutex>
#include <vector>

namespace ck {

// The serial queue "TaskManager" that runs the fetch tasks one at a time. A transport failure
// suspends it, puts fresh copies of its operations back in the same order and resumes it one
// second later on the main queue. A task added with a dependency starts only after that operation
// has finished, whichever queue runs it; the copies keep waiting for it.
class TaskManager {
public:
    static TaskManager &sharedManager();

    std::shared_ptr<TaskOperation> add(const Task &task, std::shared_ptr<platform::Operation> dependency = nullptr);
    // Operations on the queue that are not cancelled.
    int taskCount() const;
    // Operations not yet finished, cancelled ones still running included.
    int unfinishedTaskCount() const;
    void resume();
    void pause();
    void cancelAllTasks();
    void requestFailed(const platform::Notification &notification);

    // Blocks until the queue is empty (tests).
    void waitUntilAllTasksAreFinished();

    TaskManager(const TaskManager &) = delete;
    TaskManager &operator=(const TaskManager &) = delete;
    ~TaskManager();

private:
    TaskManager();
    void reEnqueue(const TaskOperation &failed);
    // The operations not yet finished, in queue order.
    std::vector<std::shared_ptr<TaskOperation>> operations() const;
    void enqueue(const std::shared_ptr<TaskOperation> &operation);

    platform::OperationQueue m_queue;
    mutable std::mutex m_mutex;
    mutable std::vector<std::shared_ptr<TaskOperation>> m_operations;
    platform::NotificationCenter::Token m_observer;
};

} // namespace ck
