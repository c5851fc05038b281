#pragma once

#include "ClaimKit/core/NetworkRequest.h"
#include "ClaimKit/core/RequestError.h"
#include "ClaimKit/core/Result.h"

#include <platform/dispatch/OperationQueue.h>

#include <QByteArray>
#include <QJsonValue>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ck {

using DataResult = Result<QByteArray, RequestError>;
using JSONResult = Result<QJsonValue, RequestError>;

// Runs one request to its end on a worker of the network manager's queue: the worker waits for the
// request's task, whose completion (the answer's validation, the outcome's store) then runs on it.
class RequestOperation : public platform::Operation {
public:
    explicit RequestOperation(NetworkRequest request);

    void main() override;

    const NetworkRequest &request() const { return m_request; }
    std::optional<DataResult> result() const;
    std::shared_ptr<DataTask> task() const;

    // Runs on the worker once the outcome is stored.
    std::function<void()> completionBlock;

protected:
    // The queue is closing while the request runs: the request is cancelled, so its outcome is a
    // cancellation and the worker returns.
    void interrupt() override;

private:
    NetworkRequest m_request;
    mutable std::mutex m_mutex;
    std::optional<DataResult> m_result;
    std::shared_ptr<DataTask> m_task;
    bool m_interrupted = false;
};

// The framework's request execution: every back-end request runs through it.
class RequestExecution {
public:
    using DataCompletion = std::function<void(const DataResult &)>;
    using JSONCompletion = std::function<void(const JSONResult &)>;

    // Queues the request; the completion runs once, on the main queue. A request that carries the
    // host's session (NetworkRequest::sessionMark) completes with RequestError::sessionEnded() in
    // place of its answer once that session is no longer the present one.
    static std::shared_ptr<RequestOperation> execute(NetworkRequest request, DataCompletion completion);
    // The same, with the body read as JSON on the main queue.
    static std::shared_ptr<RequestOperation> executeJSON(NetworkRequest request, JSONCompletion completion);

    // Tests: a session of their own in place of the framework's two (none: back to the framework's).
    static void setSessionForTesting(std::shared_ptr<URLSession> session);
};

} // namespace ck
