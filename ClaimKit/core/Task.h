#pragma once

#include "ClaimKit/core/RequestExecution.h"

#include <platform/dispatch/OperationQueue.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ck {

using TaskCompletion = std::function<void(const JSONResult &)>;

// One fetch that the serial task queue runs and may retry. Tasks are values: the queue works on
// copies made by clone().
class Task {
public:
    static constexpr int maxRetryCount = 3;

    explicit Task(TaskCompletion taskCompletionHandler = {}) : m_taskCompletionHandler(std::move(taskCompletionHandler)) {}
    virtual ~Task() = default;

    virtual std::shared_ptr<Task> clone() const = 0;
    // One attempt: calls `finalize` exactly once, on any thread, possibly before returning.
    virtual void execute(TaskCompletion finalize) = 0;
    // The task's type as text, for the queue's log lines.
    virtual QString typeName() const;

    const TaskCompletion &taskCompletionHandler() const { return m_taskCompletionHandler; }

    // The operation that runs the task (set by TaskOperation).
    std::weak_ptr<platform::Operation> underlayingOperation;
    int retryCount = 0;

private:
    TaskCompletion m_taskCompletionHandler;
};

// Copyable tasks derive from this helper: clone() copies the concrete type.
template <typename Derived>
class CopyableTask : public Task {
public:
    using Task::Task;
    std::shared_ptr<Task> clone() const override { return std::make_shared<Derived>(static_cast<const Derived &>(*this)); }
};

} // namespace ck
