#pragma once

#include "platform/analytics/AnalyticsSender.h"
#include "platform/analytics/EventQueue.h"
#include "platform/analytics/TrackingEvent.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform::analytics {

class EventQueue;

// The analytics client: takes screen views, custom events and application events from any thread,
// queues them as tracking requests in SQLite and sends them to the service in bulk requests from a
// thread of its own. A batch leaves the queue only when the service has taken it (or refused it as
// malformed); while there is no network the queue keeps everything and tries again later.
class TrackingCollector {
public:
    struct Configuration {
        QUrl endpoint;
        QString siteId;
        QString databasePath;
        int batchSize = 50;
        // Time between the first queued event and the send, so that events go out together.
        std::chrono::milliseconds dispatchDelay{2000};
        // Time before the next attempt after a failed send.
        std::chrono::milliseconds retryInterval{30000};
        // The most events kept unsent; the oldest go beyond it (0: no bound).
        qint64 queueLimit = EventQueue::DEFAULT_LIMIT;
    };

    // The one collector of the app, made at its first use with what configureShared() was given;
    // the queue in the app's data folder unless that names another file. Before the app hands
    // over its settings there is no endpoint, and the events wait in the queue.
    static TrackingCollector &shared();
    // The app's analytics settings (endpoint, site id, queue limit) for the shared collector, given
    // at start before its first use; a later call is a broken precondition.
    static void configureShared(Configuration configuration);

    TrackingCollector(Configuration configuration, std::shared_ptr<AnalyticsSender> sender);
    ~TrackingCollector();
    TrackingCollector(const TrackingCollector &) = delete;
    TrackingCollector &operator=(const TrackingCollector &) = delete;

    // Each returns the parameters of the tracking request it queued.
    Parameters trackScreenView(const TrackingEvent &event, const QString &contentGroup);
    Parameters trackEvent(const TrackingEvent &event);
    Parameters trackApplicationStart(const QString &applicationName, const Parameters &customParams);
    Parameters trackApplicationBackground(const QString &applicationName, const Parameters &customParams);
    Parameters trackApplicationEnd(const QString &applicationName, const Parameters &customParams);

    // Sends what is queued now instead of at the next planned attempt.
    void dispatch();
    qint64 pendingCount() const;

private:
    Parameters enqueue(const Parameters &request);
    void run();
    void sendQueued();
    void scheduleRetry();

    Configuration m_configuration;
    std::shared_ptr<AnalyticsSender> m_sender;
    std::unique_ptr<EventQueue> m_queue;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_dispatchNow = false;
    std::optional<std::chrono::steady_clock::time_point> m_nextAttempt;
    std::thread m_thread;
};

} // namespace platform::analytics
