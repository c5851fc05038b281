#pragma once

#include "platform/analytics/AnalyticsSender.h"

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
    // Also returns a send that is waiting for its answer at once, without waiting for the task's
    // completion (which may never run while the process ends).
    void cancel() override;

private:
    struct Answer;

    std::shared_ptr<UrlSession> m_session;
    std::mutex m_mutex;
    std::shared_ptr<UrlSessionTask> m_task;
    std::shared_ptr<Answer> m_answer;
    bool m_cancelled = false;
};

} // namespace platform::analytics
