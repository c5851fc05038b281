/*
 * Drives the app's session code against one sandbox back end and lets a test look at both sides.
 * Backend starts the sandbox, points the app's network settings at it and steers it through its
 * control routes, while send() and signInOnTheWeb() act on the app's own networking. Answers and
 * notifications can arrive on other threads, so they are kept in shared state behind a mutex, and
 * the waiting functions poll that state while the event loop runs. A test calls Backend::shared()
 * before the app's first request, since its constructor sets the host mapping, and usually
 * startClean() before its own steps.
 */
#include "SessionTestSupport.h"

#include "HttpsFetch.h"
#include "LateTrafficCheck.h"
#include "SandboxProcess.h"

#include <platform/analytics/TrackingCollector.h>
#include <app/session/KeychainManager.h>
#include <app/session/AsyncRequest.h>
#include <app/session/TokenController.h>
#include <app/session/WebSessionEnd.h>
#include <platform/core/DevelopmentOverrides.h>
#include <platform/location/Geocoder.h>
#include <platform/net/CookieStore.h>
#include <platform/net/HttpCookie.h>
#include <platform/notifications/NotificationCenter.h>
#include <app/shell/Constants.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace sessiontest {

struct Backend::Private {
    testsupport::SandboxProcess sandbox;
};

Backend &Backend::shared()
{
    static Backend backend;
    return backend;
}

Backend::Backend()
    : d(std::make_shared<Private>())
{
    platform::DevelopmentOverrides &overrides = platform::DevelopmentOverrides::shared();
    // The web host and the exchange-rate host both reach the sandbox.
    overrides.connectTo = {
        QStringLiteral("%1:443:127.0.0.1:%2").arg(svk::Constants::WEB_HOST()).arg(d->sandbox.port()),
        QStringLiteral("%1:443:127.0.0.1:%2").arg(QUrl(svk::Constants::URLs::EXCHANGE_RATES()).host()).arg(d->sandbox.port())};
    overrides.extraCaFile = testsupport::SandboxProcess::caFile();
}

namespace {
// Usage tracking and the geocoder are the sandbox's too, on the web host. They are handed over
// before any test runs, as the app does at start: the shared collector is made at the first event.
class PlatformSettingsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        platform::analytics::TrackingCollector::Configuration analytics;
        analytics.endpoint = QUrl(QStringLiteral("https://%1/matomo.php").arg(svk::Constants::WEB_HOST()));
        analytics.siteId = QStringLiteral("1");
        platform::analytics::TrackingCollector::configureShared(analytics);
        platform::Geocoder::setBaseUrl(QUrl(QStringLiteral("https://%1/geocoder/").arg(svk::Constants::WEB_HOST())));
    }
};
// The variable exists so that the registration runs during static initialisation, ahead of the
// test run. GoogleTest owns the environment and deletes it, so nothing here may. The host names
// are read in SetUp(), by which time other files' statics are ready.
[[maybe_unused]] ::testing::Environment *const platformSettings =
    ::testing::AddGlobalTestEnvironment(new PlatformSettingsEnvironment);

// What the session sends by itself after a test's steps, and again after a back-off while it is not
// settled (a timer the check at each test's end cannot see): waited for there, and named with the
// test that left it when it goes on past the wait, rather than landing in the next test.
[[maybe_unused]] const bool sessionWorkNamed = [] {
    // The condition is true while work is still going on, the reverse of what owedRemovalsEnded()
    // returns.
    testsupport::waitAtEachTestsEndFor(QStringLiteral("owed device removals, or one timed to go again (TokenController)"),
                                       [] { return svk::TokenController::owedRemovalsUnderWay(); });
    testsupport::waitAtEachTestsEndFor(QStringLiteral("the web session's end, or one timed to go again (WebSessionEnd)"),
                                       [] { return svk::WebSessionEnd::underWay() > 0; });
    return true;
}();
} // namespace

QString Backend::baseUrl() const
{
    return d->sandbox.baseUrl();
}

void Backend::startClean() const
{
    set(QStringLiteral("reset=1"));
    // Emptied after the reset, so that whatever the log holds by then goes too. Nothing here waits
    // for session work under way, which could still send or store something afterwards; settled()
    // is for that.
    clearRequests();
    svk::KeychainManager::sharedManager().clear();
    platform::CookieStore::shared().deleteAllCookies();
}

// "register=slow" makes one request, to the session route. "reset=1" makes two: the working CSRF
// body is put first, then the query goes on. The query is appended as it stands, so it must
// already be encoded.
void Backend::set(const QString &query) const
{
    const QUrlQuery parameters(query);
    // The CSRF answer is the insurer API's: its body is set as a whole.
    std::optional<QByteArray> csrf;
    // Decided before the mode, so that in "reset=1&csrf=html" the HTML body wins over the working
    // token.
    if (parameters.hasQueryItem(QStringLiteral("reset")))
        csrf = QByteArrayLiteral("<?xml version=\"1.0\"?><csrfToken><value>sandbox-csrf-token</value></csrfToken>");
    const QString mode = parameters.queryItemValue(QStringLiteral("csrf"));
    if (mode == QLatin1String("novalue"))
        csrf = QByteArrayLiteral("<csrfToken><value></value></csrfToken>");
    else if (mode == QLatin1String("html"))
        csrf = QByteArrayLiteral("<html><body>Noe gikk galt</body></html>");
    else if (mode == QLatin1String("empty"))
        csrf = QByteArray();
    // Tests whether a body was chosen, not whether it has content: "csrf=empty" holds an empty
    // body and must still be put.
    if (csrf)
        testsupport::httpsFetch(baseUrl() + QStringLiteral("/__sandbox/claimkit/csrf"), testsupport::SandboxProcess::caFile(), "PUT", *csrf);
    testsupport::httpsFetch(baseUrl() + QStringLiteral("/__sandbox/session?") + query, testsupport::SandboxProcess::caFile());
}

QJsonArray Backend::requests() const
{
    return d->sandbox.requests();
}

QJsonArray Backend::arrivedRequests() const
{
    return d->sandbox.arrivedRequests();
}

// The keys of the "devices" object, hence sorted and not in order of registration. An answer that
// is not JSON gives an empty list as well.
QStringList Backend::registeredDevices() const
{
    const auto state = testsupport::httpsFetch(baseUrl() + QStringLiteral("/__sandbox/session"), testsupport::SandboxProcess::caFile());
    return QJsonDocument::fromJson(state.body).object().value(QStringLiteral("devices")).toObject().keys();
}

QJsonArray Backend::deviceRemovals() const
{
    const auto state = testsupport::httpsFetch(baseUrl() + QStringLiteral("/__sandbox/session"), testsupport::SandboxProcess::caFile());
    return QJsonDocument::fromJson(state.body).object().value(QStringLiteral("removals")).toArray();
}

void Backend::clearRequests() const
{
    d->sandbox.clearRequests();
}

bool Backend::holdAnswers(const QString &path) const
{
    return d->sandbox.holdAnswers(path);
}

bool Backend::letAnswersGo(const QString &path) const
{
    return d->sandbox.letAnswersGo(path);
}

// The path must match exactly, without the query, which the log keeps in its own field. A request
// still being answered is found in arrivedRequests(), not here.
QJsonArray Backend::requestsTo(const QString &path) const
{
    QJsonArray matching;
    for (const QJsonValue &request : requests()) {
        if (request.toObject().value(QStringLiteral("path")).toString() == path)
            matching.append(request);
    }
    return matching;
}

void Backend::signInOnTheWeb() const
{
    const auto state = testsupport::httpsFetch(baseUrl() + QStringLiteral("/__sandbox/session?newsession=1"),
                                               testsupport::SandboxProcess::caFile());
    const QString session = QJsonDocument::fromJson(state.body).object().value(QStringLiteral("newSession")).toString();
    platform::HttpCookie cookie;
    cookie.name = QStringLiteral("PD-S-SESSION-ID");
    cookie.value = session;
    cookie.domain = svk::Constants::WEB_HOST();
    cookie.path = QStringLiteral("/");
    cookie.secure = true;
    cookie.httpOnly = true;
    platform::CookieStore::shared().setCookie(cookie);
}

struct NotificationRecorder::Private {
    mutable QMutex mutex;
    QStringList names;
    std::vector<platform::NotificationCenter::Token> tokens;
};

NotificationRecorder::NotificationRecorder(const QStringList &names)
    : d(std::make_shared<Private>())
{
    // The observers hold only a weak reference. A notification delivered while the recorder is
    // being destroyed either finds nothing, or keeps the state alive until its name is appended.
    std::weak_ptr<Private> weak = d;
    for (const QString &name : names) {
        d->tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [weak](const platform::Notification &notification) {
                if (auto self = weak.lock()) {
                    QMutexLocker lock(&self->mutex);
                    self->names.append(notification.name);
                }
            }));
    }
}

NotificationRecorder::~NotificationRecorder()
{
    for (const auto &token : d->tokens)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

QStringList NotificationRecorder::names() const
{
    QMutexLocker lock(&d->mutex);
    return d->names;
}

// Works on the copy names() returns. The mutex is not recursive, so a caller must not hold it.
int NotificationRecorder::count(const QString &name) const
{
    return int(names().count(name));
}

// Counts from the recorder's construction, not from this call: with one posting already recorded,
// `times` = 2 waits for one more. A name not given to the constructor is never recorded, so
// waiting for it runs into the time-out.
bool NotificationRecorder::waitFor(const QString &name, int times, int timeoutMs) const
{
    return QTest::qWaitFor([&]() { return count(name) >= times; }, timeoutMs);
}

Reply send(const platform::UrlRequest &request)
{
    struct Shared {
        QMutex mutex;
        std::optional<Reply> reply;
    };
    // Shared with the callback, because an answer may come after the wait has given up and this
    // function has returned.
    auto shared = std::make_shared<Shared>();
    svk::AsyncRequest::send(request, [shared](auto data, auto response, auto error) {
        QMutexLocker lock(&shared->mutex);
        shared->reply = Reply{data, response, error};
    });
    // A missing answer fails the test but does not stop it; the caller then gets a Reply with all
    // three fields empty. The lock is held only for each check, so the callback can store its
    // answer in between.
    EXPECT_TRUE(QTest::qWaitFor([&]() {
        QMutexLocker lock(&shared->mutex);
        return shared->reply.has_value();
    }, 20000)) << "no reply from " << qPrintable(request.url.toString());
    QMutexLocker lock(&shared->mutex);
    return shared->reply.value_or(Reply{});
}

namespace {
// Joins the bodies and queries of all logged events. A body is percent-decoded once, at the end,
// so "Logg%20ut" becomes "Logg ut"; a query is decoded twice, so "%2520" ends as a space too. A
// "+" stays a "+".
QString collectedText()
{
    QString text;
    for (const QJsonValue &request : Backend::shared().requestsTo(QStringLiteral("/matomo.php"))) {
        const QJsonObject object = request.toObject();
        text += QString::fromUtf8(QByteArray::fromBase64(object.value(QStringLiteral("bodyBase64")).toString().toLatin1()));
        text += QUrl::fromPercentEncoding(object.value(QStringLiteral("query")).toString().toUtf8());
    }
    return QUrl::fromPercentEncoding(text.toUtf8());
}
} // namespace

bool trackedEventContains(const QString &text, int timeoutMs)
{
    return QTest::qWaitFor(
        [&]() {
            // Repeated in each round, so that an event tracked while the wait runs is sent as
            // well. The search covers everything logged since the last clearing, so an earlier
            // event with the same text also matches.
            platform::analytics::TrackingCollector::shared().dispatch();
            return collectedText().contains(text);
        },
        timeoutMs);
}

// Returns true at once when no removal is under way, so the step that begins one must come first.
bool owedRemovalsEnded(int timeoutMs)
{
    return QTest::qWaitFor([] { return !svk::TokenController::owedRemovalsUnderWay(); }, timeoutMs);
}

bool settled(int timeoutMs)
{
    return testsupport::waitUntilSettled({}, timeoutMs);
}

} // namespace sessiontest
