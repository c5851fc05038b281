#include "analytics/TrackingCollector.h"

#include "analytics/EventQueue.h"
#ifdef SVK_TMP_HAS_NET
#include "analytics/HttpAnalyticsSender.h"
#endif
#include "analytics/TrackingRequest.h"

#include <BuildSettings.h>

#include <QDateTime>
#include <QStandardPaths>

namespace platform::analytics {

TrackingCollector &TrackingCollector::shared()
{
#ifdef SVK_TMP_HAS_NET
    static TrackingCollector collector(defaultConfiguration(), std::make_shared<HttpAnalyticsSender>());
#else
    static TrackingCollector collector(defaultConfiguration(), nullptr);
#endif
    return collector;
}

TrackingCollector::Configuration TrackingCollector::defaultConfiguration()
{
    Configuration configuration;
    configuration.endpoint = QUrl(QString::fromUtf8(svk::settings::ANALYTICS_ENDPOINT));
    configuration.siteId = QString::fromUtf8(svk::settings::ANALYTICS_SITE_ID);
    configuration.databasePath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/analytics.sqlite");
    return configuration;
}

TrackingCollector::TrackingCollector(Configuration configuration, std::shared_ptr<AnalyticsSender> sender)
    : m_configuration(std::move(configuration))
    , m_sender(std::move(sender))
    , m_queue(std::make_unique<EventQueue>(m_configuration.databasePath))
{
    // What an earlier run left in the queue goes out first.
    if (m_queue->count() > 0)
        m_nextAttempt = std::chrono::steady_clock::now();
    m_thread = std::thread([this] { run(); });
}

TrackingCollector::~TrackingCollector()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Unsent events stay in the queue for the next run.
    if (m_sender)
        m_sender->cancel();
    m_thread.join();
}

Parameters TrackingCollector::trackScreenView(const TrackingEvent &event, const QString &contentGroup)
{
    return enqueue(TrackingRequest::screenView(m_configuration.siteId, event, contentGroup));
}

Parameters TrackingCollector::trackEvent(const TrackingEvent &event)
{
    return enqueue(TrackingRequest::customEvent(m_configuration.siteId, event));
}

Parameters TrackingCollector::trackApplicationStart(const QString &applicationName, const Parameters &customParams)
{
    return enqueue(TrackingRequest::applicationEvent(m_configuration.siteId, TrackingRequest::ApplicationEvent::Start,
                                                     applicationName, customParams));
}

Parameters TrackingCollector::trackApplicationBackground(const QString &applicationName,
                                                         const Parameters &customParams)
{
    return enqueue(TrackingRequest::applicationEvent(m_configuration.siteId,
                                                     TrackingRequest::ApplicationEvent::Background, applicationName,
                                                     customParams));
}

Parameters TrackingCollector::trackApplicationEnd(const QString &applicationName, const Parameters &customParams)
{
    return enqueue(TrackingRequest::applicationEvent(m_configuration.siteId, TrackingRequest::ApplicationEvent::End,
                                                     applicationName, customParams));
}

void TrackingCollector::dispatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_dispatchNow = true;
    }
    m_wake.notify_all();
}

qint64 TrackingCollector::pendingCount() const
{
    return m_queue->count();
}

Parameters TrackingCollector::enqueue(const Parameters &request)
{
    m_queue->append(TrackingRequest::queryString(request));
    {
        std::lock_guard lock(m_mutex);
        // A planned attempt stays as it is: after a failure the queue waits for the retry time.
        if (!m_nextAttempt)
            m_nextAttempt = std::chrono::steady_clock::now() + m_configuration.dispatchDelay;
    }
    m_wake.notify_all();
    return request;
}

void TrackingCollector::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping)
            return;
        const bool due = m_dispatchNow || (m_nextAttempt && std::chrono::steady_clock::now() >= *m_nextAttempt);
        if (!due) {
            if (m_nextAttempt)
                m_wake.wait_until(lock, *m_nextAttempt);
            else
                m_wake.wait(lock);
            continue;
        }
        m_dispatchNow = false;
        m_nextAttempt.reset();
        lock.unlock();
        sendQueued();
        lock.lock();
    }
}

void TrackingCollector::sendQueued()
{
    if (!m_sender)
        return;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        const auto entries = m_queue->oldest(m_configuration.batchSize);
        if (entries.isEmpty())
            return;
        QList<QString> requests;
        QList<qint64> ids;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const auto &entry : entries) {
            requests.append(TrackingRequest::withTime(entry.request, entry.createdAt, now));
            ids.append(entry.id);
        }
        const auto outcome = m_sender->send(m_configuration.endpoint, TrackingRequest::bulkBody(requests));
        if (outcome == AnalyticsSender::Outcome::Failed) {
            std::lock_guard lock(m_mutex);
            const auto retryAt = std::chrono::steady_clock::now() + m_configuration.retryInterval;
            if (!m_nextAttempt || *m_nextAttempt < retryAt)
                m_nextAttempt = retryAt;
            return;
        }
        // Taken, or refused as malformed (sending it again would block the queue for good).
        m_queue->remove(ids);
    }
}

} // namespace platform::analytics
