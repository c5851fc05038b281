#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// A unit of work for an OperationQueue. Subclasses implement main(); a cancelled operation that
// has not started is skipped, one that runs should look at isCancelled().
//
// An operation starts only once every one of its dependencies has finished, whichever queue runs
// them; a dependency that is never added to a queue never finishes. A cancelled dependency
// finishes when its queue drops it. Operations behind one that waits on a dependency may start
// before it, on a serial queue too.
class Operation {
public:
    virtual ~Operation();

    virtual void main() = 0;

    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }

    // Dependencies added or removed after the operation has started change nothing.
    void addDependency(std::shared_ptr<Operation> dependency);
    void removeDependency(const std::shared_ptr<Operation> &dependency);
    std::vector<std::shared_ptr<Operation>> dependencies() const;
    // True when every dependency has finished.
    bool isReady() const;

    QString name;

protected:
    // Called when the queue that runs this operation is destroyed while main() runs, after the
    // operation has been marked cancelled, on the destroying thread: an operation that blocks ends
    // its wait here so that main() returns. Must not block. The default does nothing.
    virtual void interrupt();

private:
    friend class OperationQueue;
    using Wake = std::function<void()>;

    // Runs `wake` once this operation has finished; false (and nothing kept) when it already has.
    bool notifyWhenFinished(const Wake &wake);
    // Marks the operation finished and hands back the wake-ups to run, outside every queue's lock.
    std::vector<Wake> finish();

    mutable std::mutex m_mutex; // guards the members below; never held while calling out
    std::vector<std::shared_ptr<Operation>> m_dependencies;
    std::vector<Wake> m_whenFinished;
    Wake m_wakeQueue; // makes the queue that holds this operation look at it again
    std::atomic_bool m_cancelled{false};
    std::atomic_bool m_executing{false};
    std::atomic_bool m_finished{false};
};

// An operation made from a function.
class BlockOperation : public Operation {
public:
    explicit BlockOperation(std::function<void()> block);
    void main() override;

private:
    std::function<void()> m_block;
};

// Runs operations on worker threads, in the order added, at most `maxConcurrentOperationCount`
// at a time (1: a serial queue). Suspending stops new operations from starting; running ones go on.
// Each queue has worker threads of its own, so operations may block.
// waitUntilAllOperationsAreFinished() may not be called from one of the queue's own operations, and
// waiting on a suspended queue that holds operations waits until it is resumed.
class OperationQueue {
public:
    // As many as the queue's threads allow (at least 4); setting a count below 1 restores it.
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;
    // How long the destructor waits for running operations to return.
    static constexpr double kCloseTimeLimit = 5.0;

    explicit OperationQueue(QString name = {});
    // Cancels what has not started, cancels and interrupts what runs and waits for it to return,
    // at most kCloseTimeLimit seconds: an operation still running then is left to finish on its
    // own (the queue's threads and state stay until the process ends), with a warning. Called
    // from one of the queue's own operations, or as its worker lets go of one (either held the
    // last reference), it neither interrupts nor waits for that one: the queue's threads end
    // once it has returned.
    ~OperationQueue();
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    QString name() const;
    void setName(const QString &name);
    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

    // An operation that has already run or runs elsewhere is not added again.
    void addOperation(std::shared_ptr<Operation> operation);
    void addOperation(std::function<void()> block);

    bool isSuspended() const;
    void setSuspended(bool suspended);
    // Waiting operations are cancelled and dropped; running ones are cancelled and run on.
    void cancelAllOperations();
    // Operations added and not yet finished (running ones included).
    int operationCount() const;
    void waitUntilAllOperationsAreFinished();

private:
    struct Private;
    std::shared_ptr<Private> d;
};

} // namespace platform
