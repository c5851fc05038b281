#pragma once

#include "platform/net/HttpHeaders.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/NetError.h"
#include "platform/net/UrlRequest.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class CookieStore;
class OperationQueue;
class UrlCache;
class UrlSessionWaiter;

struct UrlSessionConfiguration {
    // Platform defaults: 60 s request time-out, 7 days resource time-out, no speed or size limit, no additional headers,
    // cookies handled, the shared URL cache, registered protocols not asked.
    static UrlSessionConfiguration defaultSessionConfiguration();

    double timeoutIntervalForRequest = 60;
    double timeoutIntervalForResource = 7 * 24 * 3600;
    // The minimum speed of an answer once it has begun (bytes a second, averaged over windows of
    // minimumSpeedWindow seconds) and the largest answer taken; 0: no check (see UrlLoadOptions).
    double minimumSpeed = 0;
    double minimumSpeedWindow = 0;
    qint64 maximumResponseBytes = 0;
    // Added to each request that has no field of that name.
    HttpHeaders httpAdditionalHeaders;
    UrlRequestCachePolicy requestCachePolicy = UrlRequestCachePolicy::UseProtocolCachePolicy;
    bool httpShouldSetCookies = true;
    // Null: CookieStore::shared(). A jar of the caller's must outlive the tasks that use it;
    // cancelling them (or invalidateAndCancel()) before it goes is enough.
    CookieStore *httpCookieStorage = nullptr;
    // Null: UrlCache::shared().
    std::shared_ptr<UrlCache> urlCache;
    bool useUrlCache = true;
    // Whether the process-wide protocol classes are asked for this session's requests; true for
    // the shared session.
    bool consultRegisteredProtocols = false;
};

// Where a session runs its completion handlers.
class DelegateQueue {
public:
    static DelegateQueue mainQueue();
    static DelegateQueue operationQueue(std::shared_ptr<OperationQueue> queue);
    // A serial operation queue of its own.
    static DelegateQueue serialQueue(const QString &name);

    void async(std::function<void()> work) const;
    bool isMainQueue() const { return !m_queue; }
    // The operation queue's name in quotes, or "the main queue".
    QString name() const;

private:
    std::shared_ptr<OperationQueue> m_queue; // null: the main queue
};

using DataTaskCompletion = std::function<void(std::optional<QByteArray> data, std::optional<HttpResponse> response,
                                              std::optional<NetError> error)>;

// One request of a session. Made suspended; resume() starts it. The completion runs exactly once
// on the session's delegate queue (a waiting caller's task: on the thread that waits, see
// UrlSession::waitingDataTask): with the body (possibly empty) and the response on success (any
// HTTP status), or with the error alone (a cancelled task: Cancelled).
class UrlSessionTask {
public:
    enum class State { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };

    virtual ~UrlSessionTask();
    virtual quint64 taskIdentifier() const = 0;
    virtual UrlRequest originalRequest() const = 0;
    virtual State state() const = 0;
    // The response once it arrived.
    virtual std::optional<HttpResponse> response() const = 0;
    virtual std::optional<NetError> error() const = 0;
    virtual void resume() = 0;
    virtual void cancel() = 0;
};
using UrlSessionDataTask = UrlSessionTask;

class UrlSession {
public:
    // The process-wide session: default configuration that asks the registered protocols, its
    // completions on a serial queue of its own (never the main thread).
    static std::shared_ptr<UrlSession> shared();
    // delegateQueue none: a serial queue of its own.
    static std::shared_ptr<UrlSession> create(const UrlSessionConfiguration &configuration,
                                              std::optional<DelegateQueue> delegateQueue = {});
    virtual ~UrlSession();

    virtual UrlSessionConfiguration configuration() const = 0;
    // Applies to tasks made afterwards (the app sets the shared session's time-outs at launch).
    virtual void setConfiguration(const UrlSessionConfiguration &configuration) = 0;

    virtual std::shared_ptr<UrlSessionTask> dataTask(const UrlRequest &request, DataTaskCompletion completion) = 0;
    std::shared_ptr<UrlSessionTask> dataTask(const QUrl &url, DataTaskCompletion completion);
    // For a caller whose thread only waits for the answer (a request operation's worker): as
    // dataTask(), but the completion skips the delegate queue; it is handed to `waiter`, whose
    // wait() runs it on the waiting thread (see UrlSessionWaiter). The caller waits once it has
    // resumed the task.
    virtual std::shared_ptr<UrlSessionTask> waitingDataTask(const UrlRequest &request, std::shared_ptr<UrlSessionWaiter> waiter,
                                                            DataTaskCompletion completion) = 0;
    // Sends `body` as the request's body; the request's method is kept (POST when it was GET).
    virtual std::shared_ptr<UrlSessionTask> uploadTask(const UrlRequest &request, const QByteArray &body,
                                                       DataTaskCompletion completion) = 0;
    // The multipart body with its Content-Type header.
    std::shared_ptr<UrlSessionTask> uploadTask(const UrlRequest &request, const MultipartFormData &form,
                                               DataTaskCompletion completion);

    // Cancels every resumed task of the session that has not completed.
    virtual void invalidateAndCancel() = 0;
};

} // namespace platform
