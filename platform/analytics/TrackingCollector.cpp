/*
 * Turns tracked usage events into query strings, stores them in the event queue and sends them in
 * batches from a background thread. The tracking methods build a request and pass it to enqueue(),
 * which stores it and plans an attempt; run() waits for that time or for dispatch(), then lets
 * sendQueued() drain the queue. m_mutex guards the flags and the planned time, and is released
 * while the queue or the sender works. For the process-wide collector, configureShared() has to
 * run before the first shared() call.
 */
#include "platform/analytics/TrackingCollector.h"

#include "platform/analytics/EventQueue.h"
#include "platform/analytics/HttpAnalyticsSender.h"
#include "platform/analytics/TrackingRequest.h"

#include <platform/core/FatalError.h>

#include <QDateTime>
#include <QStandardPaths>

namespace platform::analytics {

namespace {

std::mutex sharedMutex;
bool sharedMade = false;

// A function-local static is built at the first call, so the order in which global objects are
// initialised does not matter. Both users hold sharedMutex while they touch the returned
// reference.
TrackingCollector::Configuration &sharedConfiguration()
{
    static TrackingCollector::Configuration configuration;
    return configuration;
}

// Marks the settings as taken and copies them under one lock. A concurrent configureShared()
// therefore either finishes before the copy or finds sharedMade set and ends in fatalError(); it
// cannot change settings that would then go unnoticed.
TrackingCollector::Configuration takeSharedConfiguration()
{
    std::lock_guard lock(sharedMutex);
    sharedMade = true;
    TrackingCollector::Configuration configuration = sharedConfiguration();
    if (configuration.databasePath.isEmpty())
        configuration.databasePath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/analytics.sqlite");
    return configuration;
}

} // namespace

TrackingCollector &TrackingCollector::shared()
{
    // The language runs this initialiser once even when several threads make the first call
    // together, so the settings are taken once. The destructor runs at normal process exit and
    // joins the worker thread there.
    static TrackingCollector collector(takeSharedConfiguration(), std::make_shared<HttpAnalyticsSender>());
    return collector;
}

void TrackingCollector::configureShared(Configuration configuration)
{
    std::lock_guard lock(sharedMutex);
    if (sharedMade)
        fatalError(QStringLiteral("analytics: the shared collector is configured after its first use"));
    sharedConfiguration() = std::move(configuration);
}

namespace {

// A queue file that cannot serve (unwritable folder, damaged file) must not cost the app its usage
// events nor its caller anything: the events of this run are then kept in memory.
std::unique_ptr<EventQueue> openQueue(const QString &path)
{
    // Only a failure to open the file is caught. An exception from the in-memory queue leaves this
    // function and so the collector's constructor, before any thread has been started.
    try {
        return std::make_unique<EventQueue>(path);
    } catch (const std::exception &error) {
        qWarning("analytics: the event queue cannot be opened (%s); events are kept in memory", error.what());
        return std::make_unique<EventQueue>(QString::fromLatin1(EventQueue::inMemory));
    }
}

} // namespace

TrackingCollector::TrackingCollector(Configuration configuration, std::shared_ptr<AnalyticsSender> sender)
    : m_configuration(std::move(configuration))
    , m_sender(std::move(sender))
    , m_queue(openQueue(m_configuration.databasePath))
{
    // The limit is set before the thread exists, so the first batch is already read from a queue
    // with its bound in place.
    m_queue->setLimit(m_configuration.queueLimit);
    // What an earlier run left in the queue goes out first.
    if (pendingCount() > 0)
        m_nextAttempt = std::chrono::steady_clock::now();
    // Started last because run() uses the queue, the sender, the mutex and the planned time at
    // once; all of them have to be ready by then.
    m_thread = std::thread([this] { run(); });
}

TrackingCollector::~TrackingCollector()
{
    {
        // The flag changes under the mutex so that run() cannot test it, miss the change and then
        // go to sleep after the notification has passed.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Unsent events stay in the queue for the next run.
    m_sender->cancel();
    // The thread uses members of this object, so it has to end before they are destroyed.
    // sendQueued() looks at m_stopping before each batch, so at most the batch in hand is still
    // finished.
    m_thread.join();
}

// Like the other tracking methods, this reads only the site id from m_configuration, which no
// method changes after construction, so it takes no lock. The returned parameters carry no request
// time; that is added when the batch is sent.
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
        // If a send is already in progress, the flag stays set and run() starts another round
        // straight after it. It also overrides a retry time that is still ahead.
        std::lock_guard lock(m_mutex);
        m_dispatchNow = true;
    }
    m_wake.notify_all();
}

qint64 TrackingCollector::pendingCount() const
{
    // A queue that cannot be counted is reported as empty, which also keeps the constructor from
    // failing on its check for leftover events.
    try {
        return m_queue->count();
    } catch (const std::exception &) {
        return 0;
    }
}

Parameters TrackingCollector::enqueue(const Parameters &request)
{
    // The append happens before the attempt is planned, so the worker finds the event when it
    // wakes. The event is stored as its finished query string, independent of later changes to the
    // caller's parameters.
    try {
        m_queue->append(TrackingRequest::queryString(request));
    } catch (const std::exception &error) {
        // No failure reaches the caller; the event is lost, and said so.
        qWarning("analytics: an event could not be queued (%s)", error.what());
        return request;
    }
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
    // The lock is held throughout the loop except during the waits and sendQueued(). sendQueued()
    // and scheduleRetry() lock the same non-recursive mutex, so calling them with it held would
    // deadlock.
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
            // Every wake-up goes back to the top: it may be spurious, the stop signal, or an event
            // whose planned time is still ahead.
            continue;
        }
        // Both triggers are cleared before sending, not after. A dispatch() or an enqueue() during
        // the send sets them anew, and clearing them afterwards would lose that request.
        m_dispatchNow = false;
        m_nextAttempt.reset();
        lock.unlock();
        sendQueued();
        lock.lock();
    }
}

void TrackingCollector::sendQueued()
{
    // Goes on batch by batch until a read comes back empty. If the reads return 50, 50 and 20
    // entries, three bulk requests go out and the fourth read ends the loop.
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        QList<EventQueue::Entry> entries;
        try {
            entries = m_queue->oldest(m_configuration.batchSize);
        } catch (const std::exception &error) {
            qWarning("analytics: the event queue cannot be read (%s)", error.what());
            scheduleRetry();
            return;
        }
        if (entries.isEmpty())
            return;
        QList<QString> requests;
        QList<qint64> ids;
        // One clock reading serves the whole batch, so all its entries are judged against the same
        // age limit.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const auto &entry : entries) {
            requests.append(TrackingRequest::withTime(entry.request, entry.createdAt, now));
            ids.append(entry.id);
        }
        const auto outcome = m_sender->send(m_configuration.endpoint, TrackingRequest::bulkBody(requests));
        if (outcome == AnalyticsSender::Outcome::Failed) {
            scheduleRetry();
            return;
        }
        // Taken, or refused as malformed (sending it again would block the queue for good).
        try {
            // Entries are removed only after the sender has answered, so an exit during the send
            // leaves them for the next run instead of losing them.
            m_queue->remove(ids);
        } catch (const std::exception &error) {
            qWarning("analytics: sent events cannot be removed from the queue (%s)", error.what());
            scheduleRetry();
            return;
        }
    }
}

void TrackingCollector::scheduleRetry()
{
    std::lock_guard lock(m_mutex);
    const auto retryAt = std::chrono::steady_clock::now() + m_configuration.retryInterval;
    // A failure may only move the planned time back. If an event queued during the send planned an
    // attempt in 2 s, a failure with the default interval replaces that with 30 s; a time already
    // later than that stays.
    if (!m_nextAttempt || *m_nextAttempt < retryAt)
        m_nextAttempt = retryAt;
}

} // namespace platform::analytics
