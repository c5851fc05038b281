#pragma once

#include "ClaimKit/core/PlatformError.h"
#include "ClaimKit/core/URLRequest.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

namespace ck {

// A started transfer; cancel() ends it with a Cancelled error.
class DataTask {
public:
    virtual ~DataTask() = default;
    virtual void cancel() = 0;
};

// A data task whose caller's thread only waits for it: wait() blocks until the task has completed
// and runs its completion there, on the calling thread. Once.
class WaitingDataTask : public DataTask {
public:
    virtual void wait() = 0;
};

// What the request layer needs of an HTTP session: a data task whose completion runs on the
// session's own serial queue with the body (absent when none arrived), the answer's head and the
// transport error, each optional.
class URLSession {
public:
    using DataTaskCompletion = std::function<void(std::optional<QByteArray> data,
                                                  std::optional<HTTPURLResponse> response,
                                                  std::optional<PlatformError> error)>;
    virtual ~URLSession() = default;
    virtual std::shared_ptr<DataTask> dataTask(const URLRequest &request, DataTaskCompletion completion) = 0;
    // The same for a caller that waits for the task on its own thread: the completion runs inside
    // the task's wait(), never on the session's queue.
    virtual std::shared_ptr<WaitingDataTask> waitingDataTask(const URLRequest &request, DataTaskCompletion completion) = 0;
};

} // namespace ck
