/*
 * Carries the request layer's calls over to the platform's URL session. A request is translated
 * into the platform's type, the task is started at once, and the outcome is translated back before
 * the caller's completion sees it. The returned task objects only forward cancel and wait. The two
 * factories differ in the kind of answer limits they apply.
 */
#include "ClaimKit/core/NetURLSession.h"

#include "ClaimKit/core/DefaultHTTPHeaders.h"

#include <platform/net/AnswerLimits.h>
#include <platform/net/UrlSessionWaiter.h>


namespace ck {

namespace {
class NetDataTask : public DataTask {
public:
    explicit NetDataTask(std::shared_ptr<platform::UrlSessionTask> task) : m_task(std::move(task)) {}
    void cancel() override { m_task->cancel(); }

private:
    std::shared_ptr<platform::UrlSessionTask> m_task;
};

// Shares the waiter with the platform task: wait() blocks on the same object that was handed to
// the session when the task was made.
class NetWaitingDataTask : public WaitingDataTask {
public:
    NetWaitingDataTask(std::shared_ptr<platform::UrlSessionTask> task, std::shared_ptr<platform::UrlSessionWaiter> waiter)
        : m_task(std::move(task)), m_waiter(std::move(waiter))
    {
    }
    void cancel() override { m_task->cancel(); }
    void wait() override { m_waiter->wait(); }

private:
    std::shared_ptr<platform::UrlSessionTask> m_task;
    std::shared_ptr<platform::UrlSessionWaiter> m_waiter;
};

platform::UrlRequest platformRequest(const URLRequest &request)
{
    platform::UrlRequest netRequest(request.url);
    netRequest.httpMethod = request.httpMethod;
    // The platform's setValue takes the value first and the name second, the reverse of the pair.
    for (const auto &[name, value] : request.headerFields)
        netRequest.setValue(value, name);
    netRequest.httpBody = request.httpBody;
    return netRequest;
}

// The platform's outcome in the request layer's types.
platform::DataTaskCompletion converting(URLSession::DataTaskCompletion completion)
{
    // The completion is moved into the closure, which may run long after dataTask() has returned.
    // Response and error are converted independently, and an absent one stays absent, so
    // NetworkRequest::validate can still tell a transport error from a missing response.
    return [completion = std::move(completion)](std::optional<QByteArray> data, std::optional<platform::HttpResponse> response,
                                                std::optional<platform::NetError> error) {
        std::optional<HTTPURLResponse> head;
        if (response) {
            // The header list starts empty and is filled field by field, in the order in which the
            // platform lists them.
            head = HTTPURLResponse{response->url, response->statusCode, {}};
            for (const auto &field : response->allHeaderFields.fields())
                head->headerFields.append(field);
        }
        std::optional<PlatformError> failure;
        if (error)
            failure = PlatformError{error->domain, error->rawCode(), error->localizedDescription()};
        completion(std::move(data), std::move(head), std::move(failure));
    };
}
} // namespace

platform::UrlSessionConfiguration NetURLSession::sessionConfiguration(const HTTPHeaders &headers)
{
    auto configuration = platform::UrlSessionConfiguration::defaultSessionConfiguration();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        configuration.httpAdditionalHeaders.set(it.key(), it.value());
    return configuration;
}

namespace {
std::shared_ptr<NetURLSession> makeSession(platform::AnswerLimits::Kind limits)
{
    // The configuration is completed before the session is created from it; a setting added later
    // must also go in ahead of create(). The time-out below is in seconds.
    auto configuration = NetURLSession::sessionConfiguration(defaultHTTPHeaders());
    configuration.timeoutIntervalForRequest = 180;
    // Besides the idle time-out: a whole-answer deadline, a minimum speed and a size limit, so that
    // an answer that trickles for ever or never ends in size ends in the request layer's error.
    platform::AnswerLimits::forKind(limits).applyTo(configuration);
    return std::make_shared<NetURLSession>(platform::UrlSession::create(configuration));
}
} // namespace

std::shared_ptr<NetURLSession> NetURLSession::makeFrameworkSession()
{
    return makeSession(platform::AnswerLimits::Kind::Json);
}

std::shared_ptr<NetURLSession> NetURLSession::makeUploadSession()
{
    return makeSession(platform::AnswerLimits::Kind::Upload);
}

NetURLSession::NetURLSession(std::shared_ptr<platform::UrlSession> session) : m_session(std::move(session)) {}

std::shared_ptr<DataTask> NetURLSession::dataTask(const URLRequest &request, DataTaskCompletion completion)
{
    auto task = m_session->dataTask(platformRequest(request), converting(std::move(completion)));
    // Callers get a task that is already running. As completions arrive on the session's own
    // queue, one may run before the caller has stored the returned handle.
    task->resume();
    return std::make_shared<NetDataTask>(task);
}

std::shared_ptr<WaitingDataTask> NetURLSession::waitingDataTask(const URLRequest &request, DataTaskCompletion completion)
{
    // The waiter has to exist before the task, because the session takes it as an argument and the
    // wrapper needs the same one for wait().
    auto waiter = std::make_shared<platform::UrlSessionWaiter>();
    auto task = m_session->waitingDataTask(platformRequest(request), waiter, converting(std::move(completion)));
    task->resume();
    return std::make_shared<NetWaitingDataTask>(task, waiter);
}

} // namespace ck
