#include "analytics/HttpAnalyticsSender.h"

#include <net/UrlSession.h>

#include <future>

namespace platform::analytics {

namespace {
constexpr double requestTimeout = 30;
constexpr double resourceTimeout = 60;
} // namespace

HttpAnalyticsSender::HttpAnalyticsSender()
{
    UrlSessionConfiguration configuration = UrlSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = requestTimeout;
    configuration.timeoutIntervalForResource = resourceTimeout;
    configuration.httpShouldSetCookies = false;
    configuration.useUrlCache = false;
    configuration.requestCachePolicy = UrlRequestCachePolicy::ReloadIgnoringLocalCacheData;
    configuration.consultRegisteredProtocols = false;
    m_session = UrlSession::create(configuration);
}

HttpAnalyticsSender::~HttpAnalyticsSender()
{
    cancel();
}

AnalyticsSender::Outcome HttpAnalyticsSender::send(const QUrl &endpoint, const QByteArray &jsonBody)
{
    UrlRequest request(endpoint);
    request.httpMethod = QStringLiteral("POST");
    request.httpShouldHandleCookies = false;
    request.setValue(QStringLiteral("application/json; charset=utf-8"), QStringLiteral("Content-Type"));

    auto answer = std::make_shared<std::promise<long>>();
    auto status = answer->get_future();
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return Outcome::Failed;
        m_task = m_session->uploadTask(
            request, jsonBody,
            [answer](std::optional<QByteArray>, std::optional<HttpResponse> response, std::optional<NetError> error) {
                answer->set_value(error || !response ? 0 : response->statusCode);
            });
        m_task->resume();
    }
    // The session's time-outs end every load; the margin only guards against a completion that
    // never comes.
    const bool answered =
        status.wait_for(std::chrono::duration<double>(resourceTimeout + 10)) == std::future_status::ready;
    std::shared_ptr<UrlSessionTask> task;
    {
        std::lock_guard lock(m_mutex);
        task = std::exchange(m_task, nullptr);
    }
    if (!answered) {
        task->cancel();
        return Outcome::Failed;
    }
    return outcomeForStatus(status.get());
}

void HttpAnalyticsSender::cancel()
{
    std::shared_ptr<UrlSessionTask> task;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        task = m_task;
    }
    if (task)
        task->cancel();
}

} // namespace platform::analytics
