/*
 * Turns an asynchronous upload into a blocking call that another thread can break off. send()
 * starts a task whose completion puts the HTTP status into a shared Answer, waits on that Answer
 * and maps the status to an outcome. cancel() puts 0 into the same Answer, which ends the wait as
 * Failed, and makes later sends fail at once. There is one slot for the task and its Answer, so
 * sends must not overlap.
 */
#include "platform/analytics/HttpAnalyticsSender.h"

#include <platform/net/UrlSession.h>

#include <chrono>
#include <condition_variable>
#include <optional>

namespace platform::analytics {

namespace {
constexpr double requestTimeout = 30;
constexpr double resourceTimeout = 60;
} // namespace

// The HTTP status of one send, set once: by the task's completion or by cancel(). 0: no answer.
struct HttpAnalyticsSender::Answer {
    void set(long value)
    {
        {
            std::lock_guard lock(mutex);
            // The first value stays: if 200 arrives just before cancel() sets 0, the batch still
            // counts as accepted.
            if (!status)
                status = value;
        }
        ready.notify_all();
    }
    std::optional<long> waitFor(std::chrono::duration<double> timeout)
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a status set before the wait began; when time runs out the
        // result is empty, not 0.
        ready.wait_for(lock, timeout, [this] { return status.has_value(); });
        return status;
    }

    std::mutex mutex;
    std::condition_variable ready;
    std::optional<long> status;
};

HttpAnalyticsSender::HttpAnalyticsSender()
{
    UrlSessionConfiguration configuration = UrlSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = requestTimeout;
    configuration.timeoutIntervalForResource = resourceTimeout;
    configuration.httpShouldSetCookies = false;
    configuration.useUrlCache = false;
    configuration.requestCachePolicy = UrlRequestCachePolicy::ReloadIgnoringLocalCacheData;
    configuration.consultRegisteredProtocols = false;
    // Making the session makes the network thread first, so that it outlives this sender.
    m_session = UrlSession::create(configuration);
}

HttpAnalyticsSender::~HttpAnalyticsSender()
{
    // This wakes a waiting send but does not wait for it to return, so send() must be over before
    // destruction.
    cancel();
}

AnalyticsSender::Outcome HttpAnalyticsSender::send(const QUrl &endpoint, const QByteArray &jsonBody)
{
    UrlRequest request(endpoint);
    request.httpMethod = QStringLiteral("POST");
    request.httpShouldHandleCookies = false;
    request.setValue(QStringLiteral("application/json; charset=utf-8"), QStringLiteral("Content-Type"));

    // Shared with the completion, which may still run after send() has given up waiting.
    const auto answer = std::make_shared<Answer>();
    {
        // Checking the flag and filling the slot under one lock means a concurrent cancel() either
        // is seen here or finds the task to stop.
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return Outcome::Failed;
        m_answer = answer;
        m_task = m_session->uploadTask(
            request, jsonBody,
            [answer](std::optional<QByteArray>, std::optional<HttpResponse> response, std::optional<NetError> error) {
                answer->set(error || !response ? 0 : response->statusCode);
            });
        m_task->resume();
    }
    // The session's time-outs end every load; the margin only guards against a completion that
    // never comes.
    const auto status = answer->waitFor(std::chrono::duration<double>(resourceTimeout + 10));
    std::shared_ptr<UrlSessionTask> task;
    {
        std::lock_guard lock(m_mutex);
        task = std::exchange(m_task, nullptr);
        m_answer.reset();
    }
    // Empty only after the full 70 seconds; a cancelled send has 0 here.
    if (!status) {
        task->cancel();
        return Outcome::Failed;
    }
    return outcomeForStatus(*status);
}

void HttpAnalyticsSender::cancel()
{
    std::shared_ptr<UrlSessionTask> task;
    std::shared_ptr<Answer> answer;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        task = m_task;
        answer = m_answer;
    }
    if (task)
        task->cancel();
    if (answer)
        answer->set(0);
}

} // namespace platform::analytics
