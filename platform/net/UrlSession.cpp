#include "platform/net/UrlSession.h"

#include "platform/net/NetworkThread.h"
#include "platform/net/SessionCompletions.h"
#include "platform/net/SessionTasksUnderWay.h"
#include "platform/net/UrlLoader.h"
#include "platform/net/UrlSessionWaiter.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/dispatch/OperationQueue.h>

#include <atomic>
#include <map>
#include <mutex>

namespace platform {

namespace {

std::atomic<quint64> g_nextTaskIdentifier{1};
std::atomic<int> g_nextSessionNumber{1};
std::atomic<AfterMainQueuePost> g_afterMainQueuePost{nullptr};

class SessionTask;

} // namespace

struct SessionState {
    std::mutex mutex;
    UrlSessionConfiguration configuration;
    DelegateQueue delegateQueue = DelegateQueue::mainQueue();
    // Names the session in the network end's warning; set before any task exists.
    QString name;
    // Resumed tasks stay alive here until they complete, whoever else holds them.
    std::map<quint64, std::shared_ptr<UrlSessionTask>> running;
};

namespace {

class SessionTask final : public UrlSessionTask, public std::enable_shared_from_this<SessionTask> {
public:
    SessionTask(std::shared_ptr<SessionState> session, UrlRequest request, DataTaskCompletion completion,
                std::shared_ptr<UrlSessionWaiter> waiter = nullptr)
        : m_identifier(g_nextTaskIdentifier.fetch_add(1))
        , m_session(std::move(session))
        , m_request(std::move(request))
        , m_waiter(std::move(waiter))
        , m_completion(std::move(completion))
    {
    }

    quint64 taskIdentifier() const override { return m_identifier; }
    UrlRequest originalRequest() const override { return m_request; }
    State state() const override
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    std::optional<HttpResponse> response() const override
    {
        std::lock_guard lock(m_mutex);
        return m_response;
    }
    std::optional<NetError> error() const override
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

    void resume() override;
    void cancel() override
    {
        std::shared_ptr<UrlLoad> load;
        {
            std::lock_guard lock(m_mutex);
            if (m_state == State::Completed || m_state == State::Canceling)
                return;
            m_state = State::Canceling;
            load = m_load;
        }
        if (load)
            load->cancel();
        complete(std::nullopt, NetError(UrlErrorCode::Cancelled, m_request.url));
    }

    void received(const HttpResponse &response)
    {
        std::lock_guard lock(m_mutex);
        m_response = response;
        m_data.clear();
    }
    void received(const QByteArray &data)
    {
        std::lock_guard lock(m_mutex);
        m_data += data;
    }
    void finished()
    {
        QByteArray data;
        {
            std::lock_guard lock(m_mutex);
            data.swap(m_data);
        }
        complete(std::move(data), std::nullopt);
    }
    void failed(const NetError &error) { complete(std::nullopt, error); }

private:
    void complete(std::optional<QByteArray> data, std::optional<NetError> error)
    {
        DataTaskCompletion completion;
        std::shared_ptr<netdetail::ResumeToCompletion> resumeToCompletion;
        std::optional<HttpResponse> response;
        {
            std::lock_guard lock(m_mutex);
            if (m_state == State::Completed)
                return;
            m_state = State::Completed;
            m_error = error;
            if (error)
                m_response.reset();
            response = m_response;
            completion = std::move(m_completion);
            resumeToCompletion = std::move(m_resumeToCompletion);
            m_load.reset();
        }
        std::shared_ptr<UrlSessionTask> keepAlive;
        {
            std::lock_guard lock(m_session->mutex);
            const auto found = m_session->running.find(m_identifier);
            if (found != m_session->running.end()) {
                keepAlive = found->second;
                m_session->running.erase(found);
            }
        }
        if (!completion)
            return;
        const DelegateQueue &queue = m_session->delegateQueue;
        if (queue.isMainQueue() && !m_waiter) {
            // The main thread may run the completion before this returns, and its test end then
            // while the task still counts: it shows as handed over from here on.
            if (resumeToCompletion)
                netdetail::completionHandedToMainQueue(resumeToCompletion.get());
            queue.async([completion = std::move(completion), data = std::move(data), response = std::move(response),
                         error = std::move(error), keepAlive] { completion(data, response, error); });
            if (const AfterMainQueuePost hook = g_afterMainQueuePost.load())
                hook();
            return;
        }
        // Counted, from resume(), until it has run and let go of what it held, or until its queue
        // drops it: the network's end waits for the completions of the cancellations it made,
        // those that reach the task through a protocol's own threads included. (A completion for
        // the main queue is counted until it is posted: the main thread may be the one waiting.)
        // A waiting caller's completion goes to its waiter instead, and is counted until it has run
        // on the waiting thread. Once the exit handlers have begun it is dropped rather than called.
        deliver([completion = std::move(completion), data = std::move(data), response = std::move(response),
                 error = std::move(error), keepAlive = std::move(keepAlive),
                 resumeToCompletion = std::move(resumeToCompletion)]() mutable {
            if (netdetail::completionMayBegin(resumeToCompletion.get())) {
                completion(data, response, error);
                netdetail::completionReturned();
            }
            completion = nullptr;
            // Completed before anything that may block: the task may be the last holder of its
            // session, and so of this queue, whose end then runs here.
            resumeToCompletion.reset();
            keepAlive.reset();
        });
    }

    void deliver(std::function<void()> work) const
    {
        if (m_waiter)
            m_waiter->hand(std::move(work));
        else
            m_session->delegateQueue.async(std::move(work));
    }

    const quint64 m_identifier;
    std::shared_ptr<SessionState> m_session;
    const UrlRequest m_request;
    // Set for a waiting caller: the completion is handed there, not to the delegate queue.
    const std::shared_ptr<UrlSessionWaiter> m_waiter;
    mutable std::mutex m_mutex;
    State m_state = State::Suspended;
    DataTaskCompletion m_completion;
    std::shared_ptr<UrlLoad> m_load;
    std::shared_ptr<netdetail::ResumeToCompletion> m_resumeToCompletion; // from resume() to its completion's end
    std::optional<HttpResponse> m_response;
    std::optional<NetError> m_error;
    QByteArray m_data;
};

// The task's side of the load; holds the task weakly so that a finished task can go.
class TaskClient final : public UrlProtocolClient {
public:
    explicit TaskClient(std::weak_ptr<SessionTask> task)
        : m_task(std::move(task))
    {
    }
    void urlProtocolDidReceiveResponse(const HttpResponse &response, UrlCacheStoragePolicy) override
    {
        if (auto task = m_task.lock())
            task->received(response);
    }
    void urlProtocolDidLoadData(const QByteArray &data) override
    {
        if (auto task = m_task.lock())
            task->received(data);
    }
    void urlProtocolDidFinishLoading() override
    {
        if (auto task = m_task.lock())
            task->finished();
    }
    void urlProtocolDidFailWithError(const NetError &error) override
    {
        if (auto task = m_task.lock())
            task->failed(error);
    }

private:
    std::weak_ptr<SessionTask> m_task;
};

void SessionTask::resume()
{
    UrlSessionConfiguration configuration;
    {
        std::lock_guard lock(m_mutex);
        if (m_state != State::Suspended)
            return;
        m_state = State::Running;
        m_resumeToCompletion = netdetail::ResumeToCompletion::make(m_request.httpMethod, m_request.url, m_session->name);
    }
    {
        std::lock_guard lock(m_session->mutex);
        configuration = m_session->configuration;
        m_session->running.emplace(m_identifier, shared_from_this());
    }
    UrlRequest request = m_request;
    if (request.cachePolicy == UrlRequestCachePolicy::UseProtocolCachePolicy)
        request.cachePolicy = configuration.requestCachePolicy;
    UrlLoadOptions options;
    options.timeoutIntervalForRequest = configuration.timeoutIntervalForRequest;
    options.timeoutIntervalForResource = configuration.timeoutIntervalForResource;
    options.minimumSpeed = configuration.minimumSpeed;
    options.minimumSpeedWindow = configuration.minimumSpeedWindow;
    options.maximumResponseBytes = configuration.maximumResponseBytes;
    options.additionalHeaders = configuration.httpAdditionalHeaders;
    options.handleCookies = configuration.httpShouldSetCookies;
    options.cookieStore = configuration.httpCookieStorage;
    options.useUrlCache = configuration.useUrlCache;
    options.urlCache = configuration.urlCache;
    options.consultRegisteredProtocols = configuration.consultRegisteredProtocols;

    auto load = UrlLoader::start(request, std::make_shared<TaskClient>(weak_from_this()), options);
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Running) {
            m_load = std::move(load);
            return;
        }
    }
    // Cancelled (or done) while the load was being started: cancel() found no load to stop, so
    // stop it here, or it would go on using the session's cookie store and cache.
    load->cancel();
}

class Session final : public UrlSession {
public:
    Session(const UrlSessionConfiguration &configuration, DelegateQueue delegateQueue)
        : m_state(std::make_shared<SessionState>())
    {
        m_state->configuration = configuration;
        m_state->name = QStringLiteral("session %1 on %2")
                            .arg(QString::number(g_nextSessionNumber.fetch_add(1)), delegateQueue.name());
        m_state->delegateQueue = std::move(delegateQueue);
    }

    UrlSessionConfiguration configuration() const override
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->configuration;
    }
    void setConfiguration(const UrlSessionConfiguration &configuration) override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->configuration = configuration;
    }
    std::shared_ptr<UrlSessionTask> dataTask(const UrlRequest &request, DataTaskCompletion completion) override
    {
        return std::make_shared<SessionTask>(m_state, request, std::move(completion));
    }
    std::shared_ptr<UrlSessionTask> waitingDataTask(const UrlRequest &request, std::shared_ptr<UrlSessionWaiter> waiter,
                                                    DataTaskCompletion completion) override
    {
        return std::make_shared<SessionTask>(m_state, request, std::move(completion), std::move(waiter));
    }
    std::shared_ptr<UrlSessionTask> uploadTask(const UrlRequest &request, const QByteArray &body,
                                               DataTaskCompletion completion) override
    {
        UrlRequest upload = request;
        upload.httpBody = body;
        if (upload.httpMethod.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0)
            upload.httpMethod = QStringLiteral("POST");
        return dataTask(upload, std::move(completion));
    }
    void invalidateAndCancel() override
    {
        std::map<quint64, std::shared_ptr<UrlSessionTask>> running;
        {
            std::lock_guard lock(m_state->mutex);
            running = m_state->running;
        }
        for (const auto &[identifier, task] : running)
            task->cancel();
    }

private:
    std::shared_ptr<SessionState> m_state;
};

} // namespace

UrlSessionConfiguration UrlSessionConfiguration::defaultSessionConfiguration()
{
    return {};
}

DelegateQueue DelegateQueue::mainQueue()
{
    return DelegateQueue();
}

DelegateQueue DelegateQueue::operationQueue(std::shared_ptr<OperationQueue> queue)
{
    DelegateQueue delegateQueue;
    delegateQueue.m_queue = std::move(queue);
    return delegateQueue;
}

DelegateQueue DelegateQueue::serialQueue(const QString &name)
{
    auto queue = std::make_shared<OperationQueue>(name);
    queue->setMaxConcurrentOperationCount(1);
    return operationQueue(std::move(queue));
}

QString DelegateQueue::name() const
{
    return m_queue ? QStringLiteral("\"%1\"").arg(m_queue->name()) : QStringLiteral("the main queue");
}

void DelegateQueue::async(std::function<void()> work) const
{
    if (m_queue)
        m_queue->addOperation(std::move(work));
    else
        MainQueue::async(std::move(work));
}

void setAfterMainQueuePostForTesting(AfterMainQueuePost hook)
{
    g_afterMainQueuePost.store(hook);
}

UrlSessionTask::~UrlSessionTask() = default;
UrlSession::~UrlSession() = default;

std::shared_ptr<UrlSession> UrlSession::shared()
{
    static const std::shared_ptr<UrlSession> session = [] {
        UrlSessionConfiguration configuration = UrlSessionConfiguration::defaultSessionConfiguration();
        configuration.consultRegisteredProtocols = true;
        return create(configuration, DelegateQueue::serialQueue(QStringLiteral("UrlSession.shared delegate queue")));
    }();
    return session;
}

std::shared_ptr<UrlSession> UrlSession::create(const UrlSessionConfiguration &configuration,
                                               std::optional<DelegateQueue> delegateQueue)
{
    // The network thread is made before any session, so that it ends after every session's owner:
    // one that lives as long as the process (a shared collector, the shared session) still cancels
    // its last load through it at exit.
    netdetail::NetworkThread::instance();
    return std::make_shared<Session>(configuration,
                                     delegateQueue ? *delegateQueue
                                                   : DelegateQueue::serialQueue(QStringLiteral("UrlSession delegate queue")));
}

std::shared_ptr<UrlSessionTask> UrlSession::dataTask(const QUrl &url, DataTaskCompletion completion)
{
    return dataTask(UrlRequest(url), std::move(completion));
}

std::shared_ptr<UrlSessionTask> UrlSession::uploadTask(const UrlRequest &request, const MultipartFormData &form,
                                                       DataTaskCompletion completion)
{
    UrlRequest upload = request;
    upload.setValue(form.contentType(), QStringLiteral("Content-Type"));
    return uploadTask(upload, form.body(), std::move(completion));
}

} // namespace platform
