#pragma once

#include "analytics/AnalyticsSender.h"

#include <memory>
#include <mutex>

namespace platform {
class UrlSession;
class UrlSessionTask;
} // namespace platform

namespace platform::analytics {

// Posts bulk requests over a URL session of its own (TLS verified, development overrides
// honoured): no cookies, no URL cache and no app protocols in between, so nothing of the app's web
// sessions travels to the analytics service.
class HttpAnalyticsSender : public AnalyticsSender {
public:
    HttpAnalyticsSender();
    ~HttpAnalyticsSender() override;

    Outcome send(const QUrl &endpoint, const QByteArray &jsonBody) override;
    void cancel() override;

private:
    std::shared_ptr<UrlSession> m_session;
    std::mutex m_mutex;
    std::shared_ptr<UrlSessionTask> m_task;
    bool m_cancelled = false;
};

} // namespace platform::analytics
