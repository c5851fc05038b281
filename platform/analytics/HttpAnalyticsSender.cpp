#include "analytics/HttpAnalyticsSender.h"

#include <net/UrlSession.h>

#include <future>

namespace platform::analytics {

namespace {

// A session of its own: no cookies (nothing of the app's sessions goes to the analytics service),
// no URL cache and no app protocols in between.
std::shared_ptr<UrlSession> analyticsSession()
{
    static const std::shared_ptr<UrlSession> session = [] {
        UrlSessionConfiguration configuration = UrlSessionConfiguration::defaultSessionConfiguration();
        configuration.timeoutIntervalForRequest = 30;
        configuration.timeoutIntervalForResource = 60;
        configuration.httpShouldSetCookies = false;
        configuration.useUrlCache = false;
        configuration.requestCachePolicy = UrlRequestCachePolicy::ReloadIgnoringLocalCacheData;
        configuration.consultRegisteredProtocols = false;
        return UrlSession::create(configuration);
    }();
    return session;
}

} // namespace

AnalyticsSender::Outcome HttpAnalyticsSender::send(const QUrl &endpoint, const QByteArray &jsonBody)
{
    UrlRequest request(endpoint);
    request.httpMethod = QStringLiteral("POST");
    request.httpShouldHandleCookies = false;
    request.setValue(QStringLiteral("application/json; charset=utf-8"), QStringLiteral("Content-Type"));

    auto answer = std::make_shared<std::promise<long>>();
    auto status = answer->get_future();
    auto task = analyticsSession()->uploadTask(
        request, jsonBody,
        [answer](std::optional<QByteArray>, std::optional<HttpResponse> response, std::optional<NetError> error) {
            answer->set_value(error || !response ? 0 : response->statusCode);
        });
    task->resume();
    return outcomeForStatus(status.get());
}

} // namespace platform::analytics
