#include "app/session/WebSessionEnd.h"

#include "app/session/StoredPreferences.h"
#include "app/shell/Constants.h"
#include "app/shell/Logging.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/keychain/KeychainSecretStore.h>
#include <platform/net/CookieStore.h>
#include <platform/net/HttpCookie.h>
#include <platform/net/UrlSession.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace svk {

namespace {

using Outcome = platform::SecretStore::Outcome;

const QString itemKey = QStringLiteral("web-session-end");

// What this process knows of the owed ends; one lock over all of it.
struct State {
    QMutex mutex;
    QStringList owed;       // each owed end's Cookie header, as the keychain item holds them
    QSet<QString> running;  // the ends with a request under way or timed
    int bare = 0;           // logout pages under way without a session's cookies (owing nothing)
    int unsaved = 0;        // keychain writes asked for and not made yet
    quint64 generation = 0; // forgetForTesting() drops what an earlier generation timed
    std::optional<WebSessionEnd::Backoff> backoff;
};

State &state()
{
    static State *instance = new State; // lives for the process
    return *instance;
}

// One write of the item at a time, each of the list as it stands when it is made: the last one
// made holds the latest list, whatever order they were asked in.
QMutex keychainWrites;

QString serviceName()
{
    const QString name = QCoreApplication::applicationName();
    return (name.isEmpty() ? QStringLiteral("Solvarkin") : name) + QStringLiteral(" web session");
}

// The web session's cookies that the logout page would be sent: every cookie of the web host's but
// the two the app sets itself (CookieHandler), which end no session.
QString webSessionCookies()
{
    QList<platform::HttpCookie> session;
    for (const platform::HttpCookie &cookie : platform::CookieStore::shared().cookiesForUrl(QUrl(Constants::URLs::LOGOUT()))) {
        if (cookie.name != QLatin1String("isLoggedIn") && cookie.name != QLatin1String("dudidevuzu.duzeru"))
            session.append(cookie);
    }
    return session.isEmpty() ? QString() : platform::HttpCookie::requestHeaderValue(session);
}

// A session of this class's own, with the shared session's limits: no jar, no cache, no protocol.
std::shared_ptr<platform::UrlSession> logoutSession()
{
    static const std::shared_ptr<platform::UrlSession> session = [] {
        platform::UrlSessionConfiguration configuration = platform::UrlSession::shared()->configuration();
        configuration.httpShouldSetCookies = false;
        configuration.useUrlCache = false;
        configuration.consultRegisteredProtocols = false;
        return platform::UrlSession::create(configuration);
    }();
    return session;
}

// Writes the owed list to the keychain (none left: removes the item, then the note once the
// keychain has confirmed it). On a global queue: the keychain may keep a caller waiting.
void save(quint64 generation)
{
    QMutexLocker write(&keychainWrites);
    QStringList owed;
    {
        QMutexLocker lock(&state().mutex);
        owed = state().owed;
    }
    platform::SecretStore &store = WebSessionEnd::keychain();
    const Outcome outcome = owed.isEmpty()
        ? store.remove(itemKey)
        : store.setData(QJsonDocument(QJsonArray::fromStringList(owed)).toJson(QJsonDocument::Compact), itemKey);
    QMutexLocker lock(&state().mutex);
    if (owed.isEmpty() && state().owed.isEmpty() && outcome == Outcome::Done)
        StoredPreferences().setWebSessionEndOwed(false);
    if (generation == state().generation)
        --state().unsaved;
}

// Under the state's lock: a write of the list counted as not made yet (its generation returned), in
// the same step as the change it is for, so that underWay() never reads none between the two.
quint64 countUnsaved()
{
    ++state().unsaved;
    return state().generation;
}

void saveLater(quint64 generation)
{
    platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [generation] { save(generation); });
}

void saveLater()
{
    quint64 generation = 0;
    {
        QMutexLocker lock(&state().mutex);
        generation = countUnsaved();
    }
    saveLater(generation);
}

qint64 retryDelayMs(int failures)
{
    WebSessionEnd::Backoff backoff{WebSessionEnd::firstRetryMs, WebSessionEnd::longestRetryMs};
    {
        QMutexLocker lock(&state().mutex);
        if (state().backoff)
            backoff = *state().backoff;
    }
    qint64 delay = backoff.firstMs;
    for (int i = 1; i < failures && delay < backoff.longestMs; ++i)
        delay *= 2;
    return std::min(delay, backoff.longestMs);
}

void sendPage(const QString &cookies, int failures, WebSessionEnd::Answer answer, quint64 generation);

// The end of `cookies` was not answered: it goes again after its back-off, timed on the main thread.
void retry(const QString &cookies, int failures, quint64 generation)
{
    const qint64 delay = retryDelayMs(failures);
    platform::MainQueue::after(double(delay) / 1000, [cookies, failures, generation] {
        {
            QMutexLocker lock(&state().mutex);
            if (generation != state().generation)
                return;
        }
        sendPage(cookies, failures, {}, generation);
    });
}

// The end of `cookies` was answered: its cookies go from the keychain.
void settle(const QString &cookies)
{
    quint64 generation = 0;
    {
        QMutexLocker lock(&state().mutex);
        state().owed.removeAll(cookies);
        state().running.remove(cookies);
        generation = countUnsaved();
    }
    saveLater(generation);
}

// Sends the logout page with `cookies` (none: a sign-out without a web session, sent once). The task
// starts on the calling thread (resuming it only hands it to the network thread).
void sendPage(const QString &cookies, int failures, WebSessionEnd::Answer answer, quint64 generation)
{
    platform::UrlRequest request{QUrl(Constants::URLs::LOGOUT())};
    request.httpMethod = QStringLiteral("GET");
    request.httpShouldHandleCookies = false;
    request.cachePolicy = platform::UrlRequestCachePolicy::ReloadIgnoringLocalCacheData;
    if (!cookies.isEmpty())
        request.setValue(cookies, QStringLiteral("Cookie"));
    logoutSession()
        ->dataTask(request,
                   [cookies, failures, answer, generation](std::optional<QByteArray> data,
                                                           std::optional<platform::HttpResponse> response,
                                                           std::optional<platform::NetError> error) {
                       const bool answered = response && response->statusCode == 200;
                       if (answer)
                           answer(data, response, error);
                       {
                           QMutexLocker lock(&state().mutex);
                           if (generation != state().generation)
                               return;
                           if (cookies.isEmpty()) {
                               --state().bare;
                               return;
                           }
                       }
                       if (answered) {
                           settle(cookies);
                           return;
                       }
                       logInfo(QStringLiteral("The logout page did not answer; it goes again later"), "WebSessionEnd");
                       retry(cookies, failures + 1, generation);
                   })
        ->resume();
}

// Counts the end of `cookies` as under way unless it is already; false when it is. Without cookies,
// each page counts.
bool claim(const QString &cookies)
{
    QMutexLocker lock(&state().mutex);
    if (cookies.isEmpty()) {
        ++state().bare;
        return true;
    }
    if (state().running.contains(cookies))
        return false;
    state().running.insert(cookies);
    return true;
}

quint64 currentGeneration()
{
    QMutexLocker lock(&state().mutex);
    return state().generation;
}

} // namespace

platform::SecretStore &WebSessionEnd::keychain()
{
    static platform::KeychainSecretStore store(serviceName(), {itemKey});
    return store;
}

WebSessionEnd::Taken WebSessionEnd::take()
{
    Taken taken;
    taken.cookies = webSessionCookies();
    if (!taken.cookies.isEmpty()) {
        QMutexLocker lock(&state().mutex);
        if (!state().owed.contains(taken.cookies))
            state().owed.append(taken.cookies);
        // Noted before the keychain is asked: a start that finds the note and no item has lost
        // nothing it could send.
        StoredPreferences().setWebSessionEndOwed(true);
    }
    taken.claimed = claim(taken.cookies);
    return taken;
}

void WebSessionEnd::send(const Taken &taken, Answer firstAnswer)
{
    if (!taken.claimed)
        return;
    if (!taken.cookies.isEmpty())
        saveLater();
    sendPage(taken.cookies, 0, std::move(firstAnswer), currentGeneration());
}

void WebSessionEnd::resumeOwed()
{
    if (!StoredPreferences().webSessionEndOwed())
        return;
    platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [] {
        platform::SecretStore::ReadError error = platform::SecretStore::ReadError::Unreadable;
        const std::optional<QByteArray> item = keychain().data(itemKey, &error);
        if (!item) {
            // No item: the cookies never reached the keychain (an end before its write), so there
            // is nothing to send. One the keychain cannot hand out waits for a later start.
            QMutexLocker lock(&state().mutex);
            if (error == platform::SecretStore::ReadError::NotFound && state().owed.isEmpty())
                StoredPreferences().setWebSessionEndOwed(false);
            return;
        }
        QStringList earlier;
        for (const QJsonValue &value : QJsonDocument::fromJson(*item).array()) {
            if (value.isString() && !value.toString().isEmpty())
                earlier.append(value.toString());
        }
        {
            QMutexLocker lock(&state().mutex);
            for (const QString &cookies : std::as_const(earlier)) {
                if (!state().owed.contains(cookies))
                    state().owed.append(cookies);
            }
        }
        if (earlier.isEmpty())
            saveLater(); // an item that holds nothing to send goes, and the note with it
        for (const QString &cookies : std::as_const(earlier)) {
            if (claim(cookies))
                sendPage(cookies, 0, {}, currentGeneration());
        }
    });
}

int WebSessionEnd::underWay()
{
    QMutexLocker lock(&state().mutex);
    return int(state().running.size()) + state().bare + state().unsaved;
}

void WebSessionEnd::setBackoffForTesting(std::optional<Backoff> backoff)
{
    QMutexLocker lock(&state().mutex);
    state().backoff = backoff;
}

void WebSessionEnd::forgetForTesting()
{
    QMutexLocker lock(&state().mutex);
    state().owed.clear();
    state().running.clear();
    state().bare = 0;
    state().unsaved = 0;
    ++state().generation;
}

} // namespace svk
