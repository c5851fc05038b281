#include "ClaimKit/core/NetURLSession.h"

#include "ClaimKit/core/DefaultHTTPHeaders.h"

#include <platform/net/AnswerLimits.h>


namespace ck {

namespace {
class NetDataTask : public DataTask {
public:
    explicit NetDataTask(std::shared_ptr<platform::UrlSessionTask> task) : m_task(std::move(task)) {}
    void cancel() override { m_task->cancel(); }

private:
    std::shared_ptr<platform::UrlSessionTask> m_task;
};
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
    platform::UrlRequest netRequest(request.url);
    netRequest.httpMethod = request.httpMethod;
    for (const auto &[name, value] : request.headerFields)
        netRequest.setValue(value, name);
    netRequest.httpBody = request.httpBody;
    auto task = m_session->dataTask(netRequest, [completion](std::optional<QByteArray> data,
                                                             std::optional<platform::HttpResponse> response,
                                                             std::optional<platform::NetError> error) {
        std::optional<HTTPURLResponse> head;
        if (response) {
            head = HTTPURLResponse{response->url, response->statusCode, {}};
            for (const auto &field : response->allHeaderFields.fields())
                head->headerFields.append(field);
        }
        std::optional<PlatformError> failure;
        if (error)
            failure = PlatformError{error->domain, error->rawCode(), error->localizedDescription()};
        completion(std::move(data), std::move(head), std::move(failure));
    });
    task->resume();
    return std::make_shared<NetDataTask>(task);
}

} // namespace ck
