// The device registrations' notes through the app's own flows against the sandbox: which answer
// settles a removal or a registration, which device a sign-in goes under, and when an owed removal
// goes, until the back end decides.
#include "LateTrafficCheck.h"
#include "SessionTestSupport.h"
#include "TokenFlows.h"

#include <app/session/AsyncRequest.h>
#include <app/session/CurrentDevice.h>
#include <app/session/DeviceRegistrations.h>
#include <app/session/RequestBuilder.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenController.h>
#include <app/session/TokenRequests.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/notifications/NotificationCenter.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace deviceregistrationstest {

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;
using sessiontest::owedRemovalsEnded;
using tokenflows::ShortTimeOutAfter;
using tokenflows::tokenNotifications;

namespace {
// A start's owed removals, waited for until each one begun has its answer.
bool removeOwedRegistrations()
{
    auto done = std::make_shared<std::atomic_bool>(false);
    TokenController::create()->removeOwedDeviceRegistration([done] { *done = true; });
    return QTest::qWaitFor([&] { return done->load(); }, 20000);
}

// Holds the sandbox's answers to requests to `path` until release(), or until the object goes.
class HeldAnswers {
public:
    explicit HeldAnswers(QString path)
        : m_path(std::move(path))
    {
        EXPECT_TRUE(Backend::shared().holdAnswers(m_path)) << "the sandbox holds no answers";
    }
    ~HeldAnswers() { release(); }
    HeldAnswers(const HeldAnswers &) = delete;
    HeldAnswers &operator=(const HeldAnswers &) = delete;
    void release()
    {
        if (!std::exchange(m_released, true)) {
            EXPECT_TRUE(Backend::shared().letAnswersGo(m_path));
        }
    }

private:
    QString m_path;
    bool m_released = false;
};

int arrivedCount(const char *method, const QString &path)
{
    const QJsonArray requests = Backend::shared().arrivedRequests();
    return int(std::count_if(requests.begin(), requests.end(), [&](const QJsonValue &request) {
        return request.toObject().value("method").toString() == QLatin1String(method)
            && request.toObject().value("path").toString() == path;
    }));
}

bool arrived(const char *method, const QString &path)
{
    return arrivedCount(method, path) > 0;
}

// Sends the request as the token controller sends its own (the same queue, the same session) and
// waits for its answer.
bool answeredAsTheAppSendsIt(const platform::UrlRequest &request)
{
    auto answered = std::make_shared<std::atomic_bool>(false);
    AsyncRequest::send(request, platform::QueuePriority::UserInitiated, [answered](auto, auto, auto) { *answered = true; });
    return QTest::qWaitFor([&] { return answered->load(); }, 15000);
}

} // namespace

// An owed removal is settled by an answer that says the registration is gone (2xx) or was never
// there (404); one the back end refused or failed stays owed for a later start (before, any answer
// settled it), until the back end has refused it a bounded number of times. The customer's own
// sign-out follows the same rule.
TEST_F(TokenFlows, AnOwedRemovalSettlesOnlyWhenTheBackEndConfirmsIt)
{
    const QString device = QStringLiteral("5F0C2E4A-9B1D-4C77-8E21-3A6D0B9F4C10");
    const QString address = "/ip-web/kunde/devicer/" + device + "/";
    struct Case {
        const char *mode;
        bool settled;
    };
    for (const Case &c : {Case{"remove=ok", true}, Case{"remove=notfound", true}, Case{"remove=error500", false},
                          Case{"remove=error403", false}}) {
        SCOPED_TRACE(c.mode);
        Backend::shared().set(QStringLiteral("reset=1&") + c.mode);
        Backend::shared().clearRequests();
        TokenStore::deleteToken();
        StoredPreferences().setOwedDeviceRemovals({{device, 0}});
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_EQ(Backend::shared().requestsTo(address).size(), 1);
        EXPECT_EQ(DeviceRegistrations::isOwed(device), !c.settled);
    }

    // Refused by the back end at every start: tried at each, and given up after the bound.
    Backend::shared().set(QStringLiteral("reset=1&remove=error403"));
    Backend::shared().clearRequests();
    StoredPreferences().setOwedDeviceRemovals({{device, 0}});
    for (int start = 1; start <= DeviceRegistrations::maximumFailures; ++start) {
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_EQ(Backend::shared().requestsTo(address).size(), start);
        EXPECT_EQ(DeviceRegistrations::isOwed(device), start < DeviceRegistrations::maximumFailures) << "start " << start;
    }
    ASSERT_TRUE(removeOwedRegistrations());
    EXPECT_EQ(Backend::shared().requestsTo(address).size(), DeviceRegistrations::maximumFailures) << "tried without end";

    // The customer's sign-out that the back end refused leaves its removal owed. A sign-out ends with
    // the web session's logout (the user manager's, made here if no test before made it): each case
    // waits for its answer and for what that answer starts.
    UserManager::sharedInstance();
    for (const Case &c : {Case{"remove=error500", false}, Case{"remove=error403", false}, Case{"remove=notfound", true}}) {
        SCOPED_TRACE(c.mode);
        Backend::shared().set(QStringLiteral("reset=1&") + c.mode);
        StoredPreferences().setOwedDeviceRemovals({});
        TokenStore::storeToken("gammel");
        const QString current = CurrentDevice::getCurrentDeviceUUID();
        const qsizetype logouts = Backend::shared().requestsTo("/pkmslogout").size();
        NotificationRecorder recorder(tokenNotifications);
        TokenController::create()->unregisterDevice();
        ASSERT_TRUE(recorder.waitFor("tokendeletedfinished"));
        EXPECT_EQ(DeviceRegistrations::isOwed(current), !c.settled);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Backend::shared().requestsTo("/pkmslogout").size() > logouts; }, 20000))
            << "no logout of the web session";
        EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    }
}

// A sign-in while the start's owed removal is on its way waits for its answer, so the back end
// never takes the removal after the new registration (before, the registration went at once and the
// late removal removed it: signed in, with no device at the back end). A sign-in begun before the
// removal goes keeps it from going: the registration replaces the device's.
TEST_F(TokenFlows, ASignInIsNeverRemovedByTheStartsOwedRemoval)
{
    const QString device = CurrentDevice::getCurrentDeviceUUID();
    const QString address = "/ip-web/kunde/devicer/" + device + "/";
    TokenStore::deleteToken();
    StoredPreferences().setOwedDeviceRemovals({{device, 0}});
    const QString csrfPath = QUrl(Constants::URLs::CSRF_TOKEN()).path();
    auto done = std::make_shared<std::atomic_bool>(false);
    {
        HeldAnswers removal(address);
        TokenController::create()->removeOwedDeviceRegistration([done] { *done = true; });
        // The removal has reached the back end, which holds its answer while the sign-in begins.
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived("DELETE", address); }, 15000));
        NotificationRecorder recorder(tokenNotifications);
        TokenController::create()->registerDevice();
        // Nothing of the sign-in has gone while the removal is held: a request sent as its first
        // would be, and sent after it, has had its answer, and is the only one since the removal's.
        ASSERT_TRUE(answeredAsTheAppSendsIt(TokenRequests::csrfTokenRequest()));
        EXPECT_EQ(arrivedCount("GET", csrfPath), 2) << "the sign-in did not wait for the removal's answer";
        removal.release();
        ASSERT_TRUE(recorder.waitFor("tokencreated", 1, 30000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, 15000));
    EXPECT_TRUE(Backend::shared().registeredDevices().contains(device)) << "the owed removal removed the new registration";
    EXPECT_FALSE(DeviceRegistrations::isOwed(device));
    EXPECT_EQ(TokenStore::knownTokenState(), TokenStore::State::Present);

    // Signed out again, the removal owed once more; the sign-in begins while the removal's CSRF
    // token is held at the back end: no removal goes (before, it went whatever happened meanwhile).
    TokenStore::deleteToken();
    Backend::shared().set(QStringLiteral("reset=1"));
    Backend::shared().signInOnTheWeb();
    Backend::shared().clearRequests();
    StoredPreferences().setOwedDeviceRemovals({{device, 0}});
    NotificationRecorder again(tokenNotifications);
    done->store(false);
    {
        HeldAnswers csrf(csrfPath);
        TokenController::create()->removeOwedDeviceRegistration([done] { *done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived("GET", csrfPath); }, 15000));
        TokenController::create()->registerDevice();
    }
    ASSERT_TRUE(again.waitFor("tokencreated", 1, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, 15000));
    EXPECT_EQ(Backend::shared().requestsTo(address).size(), 0) << "the removal went after the sign-in had begun";
    EXPECT_TRUE(Backend::shared().registeredDevices().contains(device));
    EXPECT_FALSE(DeviceRegistrations::isOwed(device)) << "the kept registration replaced the owed one";
}

namespace {
// A sign-in as the web login's success starts it: the device its session goes by, none when the
// registration failed.
std::optional<QString> signIn()
{
    Backend::shared().signInOnTheWeb();
    NotificationRecorder recorder(tokenNotifications);
    TokenController::create()->registerDevice();
    // Its end sends the owed removals it held back: their answers are waited for too.
    if (!QTest::qWaitFor([&] { return !recorder.names().isEmpty(); }, 20000) || !owedRemovalsEnded()
        || recorder.names() != QStringList{"tokencreated"})
        return std::nullopt;
    return DeviceRegistrations::deviceOfSession(TokenStore::getToken());
}

// "Logg ut" as the window starts it, waited for to its end (the logout page's answer, and what
// that starts).
bool logOut()
{
    UserManager::sharedInstance();
    NotificationRecorder logouts({"logoutevent"});
    UserManager::sharedInstance().unregisterDevice();
    return logouts.waitFor("logoutevent", 1, 20000) && testsupport::waitUntilNoRequestUnderWay(20000);
}

// Whether a private request with the session's headers is let in (not sent to the login).
bool sessionLetIn()
{
    platform::UrlRequest ping(QUrl(Constants::URLs::IP_WEB() + QStringLiteral("kunde/ping")));
    RequestBuilder::addHeadersForRequest(ping);
    const sessiontest::Reply reply = sessiontest::send(ping);
    return reply.response && reply.response->statusCode == 200
        && !reply.response->url.path().startsWith(QLatin1String("/eai/"));
}

// The notes of the requests in doubt, as if every one had gone `minutes` earlier.
void ageRequestsInDoubt(int minutes)
{
    StoredPreferences preferences;
    QMap<QString, QStringList> requests = preferences.deviceRequestsInDoubt();
    for (QStringList &notes : requests) {
        for (QString &note : notes)
            note = note.section('@', 0, 0) + '@' + QString::number(note.section('@', 1).toLongLong() - qint64(minutes) * 60000);
    }
    preferences.setDeviceRequestsInDoubt(requests);
}
} // namespace

// "Logg ut", its removal answered in each way the back end or what stands in front of it can (or not
// at all), then a sign-in again. Only the back end's own decision settles the removal; a gateway's
// 5xx, a 408 or 429, or no answer, leave it as one the back end may still carry out, so the next
// registration goes under another device, which a late removal cannot take (before: every HTTP
// answer settled it, the sign-in went under the same device, and the late removal took it: signed
// in with no registration at the back end).
TEST_F(TokenFlows, OnlyTheBackEndsOwnAnswerSettlesARemoval)
{
    struct Case {
        const char *mode; // none: no answer (the back end carries the removal out after the app gave up)
        bool removed;     // the back end said the registration is gone
        bool inDoubt;     // the back end may still carry it out
        bool late;        // and does, after its answer
    };
    const Case cases[] = {
        {"remove=ok", true, false, false},        {"remove=notfound", true, false, false},
        {"remove=error403", false, false, false}, {"remove=error500", false, true, false},
        {"remove=status502", false, true, false}, {"remove=status503", false, true, false},
        {"remove=late504", false, true, true},    {"remove=status408", false, true, false},
        {"remove=status429", false, true, false}, {nullptr, false, true, true},
    };
    UserManager::sharedInstance(); // a sign-out ends with the web session's logout, as the app's
    const QString csrfPath = QUrl(Constants::URLs::CSRF_TOKEN()).path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "no answer");
        Backend::shared().startClean();
        StoredPreferences().setOwedDeviceRemovals({});
        StoredPreferences().setDeviceRequestsInDoubt({});
        const std::optional<QString> device = signIn();
        ASSERT_TRUE(device);
        ASSERT_TRUE(*device == CurrentDevice::identifierForVendor());
        const QString address = "/ip-web/kunde/devicer/" + *device + "/";
        if (c.mode) {
            Backend::shared().set(QString::fromLatin1(c.mode));
            ASSERT_TRUE(logOut());
        } else {
            // The removal alone gives up after a second, while the back end holds it.
            HeldAnswers removal(address);
            NotificationRecorder logouts({"logoutevent"});
            {
                ShortTimeOutAfter csrf(csrfPath);
                UserManager::sharedInstance().unregisterDevice();
                ASSERT_TRUE(csrf.shortenAndLetGo());
                ASSERT_TRUE(QTest::qWaitFor([&] { return arrived("DELETE", address); }, 15000));
            }
            ASSERT_TRUE(logouts.waitFor("logoutevent", 1, 20000));
            ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
            ASSERT_EQ(Backend::shared().requestsTo(address).size(), 0);
            removal.release();
        }
        EXPECT_EQ(DeviceRegistrations::isOwed(*device), !c.removed);
        EXPECT_EQ(DeviceRegistrations::isInDoubt(*device), c.inDoubt);

        // Signed in again, while a removal in doubt may still come.
        Backend::shared().set(QStringLiteral("remove=ok"));
        const std::optional<QString> again = signIn();
        ASSERT_TRUE(again);
        EXPECT_EQ(*again == *device, !c.inDoubt) << "the sign-in went under a device a late removal may take";
        // The back end carries out what it still had (the late removal, or the held one).
        if (c.late) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Backend::shared().registeredDevices().contains(*device); }, 15000))
                << "the back end never carried the removal out";
        }
        EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
        EXPECT_TRUE(Backend::shared().registeredDevices().contains(*again)) << "the session's registration is gone";
        EXPECT_TRUE(sessionLetIn());
        EXPECT_FALSE(DeviceRegistrations::isOwed(*again));
        // Signed out, the next start removes what is still owed.
        ASSERT_TRUE(logOut());
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty());
        EXPECT_TRUE(DeviceRegistrations::owedDevices().isEmpty());
    }
}

// A session that the back end ended (the deck contradicts the sign-in state, "tokeninvalidated")
// ends as "Logg ut" does for its registration: removed at once, or, when its removal cannot be
// made (no CSRF token), owed for the next start signed out (before: the token was deleted and the
// registration stayed at the back end, live with its token, owed to no start).
TEST_F(TokenFlows, ASessionTheBackEndEndedRemovesOrOwesItsRegistration)
{
    UserManager::sharedInstance();
    for (const bool csrfToken : {true, false}) {
        SCOPED_TRACE(csrfToken ? "removed" : "no CSRF token");
        Backend::shared().startClean();
        StoredPreferences().setOwedDeviceRemovals({});
        const std::optional<QString> device = signIn();
        ASSERT_TRUE(device);
        if (!csrfToken)
            Backend::shared().set(QStringLiteral("csrf=novalue"));
        NotificationRecorder logouts({"logoutevent"});
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("tokeninvalidated"));
        ASSERT_TRUE(logouts.waitFor("logoutevent"));
        // The removal's own end (its answer taken in), not a moment without a request under way,
        // which comes between the CSRF token's answer and the removal it starts.
        ASSERT_TRUE(owedRemovalsEnded());
        EXPECT_FALSE(TokenStore::getToken());
        EXPECT_EQ(Backend::shared().registeredDevices().isEmpty(), csrfToken);
        EXPECT_EQ(DeviceRegistrations::isOwed(*device), !csrfToken);
        if (!csrfToken) {
            Backend::shared().set(QStringLiteral("reset=1"));
            ASSERT_TRUE(removeOwedRegistrations());
            EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the next start did not remove it";
            EXPECT_FALSE(DeviceRegistrations::isOwed(*device));
        }
    }
}

// After one removal of the installation's device that may still be carried out, sign-ins go under
// other devices until it no longer can; then the installation's device comes back. Sign-ins whose
// registration the app cannot use (the back end holds it, the app has no token) meanwhile leave
// nothing owed: their end removes it, so the notes stay as few as the requests still in doubt
// (before: every later sign-in went under a new device for good, and each failed one left one more
// owed).
TEST_F(TokenFlows, TheInstallationsDeviceComesBackOnceNoRequestOfItCanStillBeCarriedOut)
{
    UserManager::sharedInstance();
    const QString installation = CurrentDevice::identifierForVendor();
    ASSERT_TRUE(signIn() == installation);
    Backend::shared().set(QStringLiteral("remove=status504"));
    ASSERT_TRUE(logOut());
    ASSERT_TRUE(DeviceRegistrations::isInDoubt(installation));

    Backend::shared().set(QStringLiteral("reset=1"));
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const std::optional<QString> device = signIn();
        ASSERT_TRUE(device);
        EXPECT_TRUE(*device != installation);
        ASSERT_TRUE(logOut());
        EXPECT_FALSE(DeviceRegistrations::isOwed(*device));
    }
    Backend::shared().set(QStringLiteral("register=json"));
    for (int attempt = 1; attempt <= 10; ++attempt)
        ASSERT_FALSE(signIn());
    EXPECT_EQ(DeviceRegistrations::owedDevices().size(), 0) << "a failed sign-in left its device owed";
    EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty());
    EXPECT_TRUE(StoredPreferences().deviceRequestsInDoubt().keys() == QStringList{installation});

    // Past the time in which the back end may still carry the removal out.
    ageRequestsInDoubt(int(DeviceRegistrations::requestsInDoubtForMs / 60000) + 1);
    EXPECT_FALSE(DeviceRegistrations::isInDoubt(installation));
    EXPECT_TRUE(StoredPreferences().deviceRequestsInDoubt().isEmpty()) << "a note past its time was kept";
    Backend::shared().set(QStringLiteral("reset=1"));
    EXPECT_TRUE(signIn() == installation) << "the installation's device did not come back";
    ASSERT_TRUE(logOut());
    ASSERT_TRUE(removeOwedRegistrations());
    EXPECT_TRUE(DeviceRegistrations::owedDevices().isEmpty());
    EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty());
}

// Each registration's removal gets every try: after an earlier registration's removal was refused at
// all but one start, a registration whose answer the app could not use (the back end holds it, the
// app no token) is removed after refusals of its own, the first at the sign-in's end (before, its
// note kept the earlier failures, one more gave it up, and it stayed at the back end).
TEST_F(TokenFlows, ARegistrationsRemovalGetsEveryTry)
{
    const QString device = CurrentDevice::getCurrentDeviceUUID();
    TokenStore::deleteToken();
    Backend::shared().set(QStringLiteral("reset=1&remove=error403&register=json"));
    StoredPreferences().setOwedDeviceRemovals({{device, 0}});
    for (int start = 1; start < DeviceRegistrations::maximumFailures; ++start)
        ASSERT_TRUE(removeOwedRegistrations());
    ASSERT_EQ(StoredPreferences().owedDeviceRemovals().value(device), DeviceRegistrations::maximumFailures - 1);

    Backend::shared().signInOnTheWeb();
    NotificationRecorder recorder(tokenNotifications);
    TokenController::create()->registerDevice();
    ASSERT_TRUE(recorder.waitFor("COULD_NOT_RETRIEVE_TOKEN"));
    ASSERT_TRUE(owedRemovalsEnded());
    ASSERT_EQ(Backend::shared().registeredDevices(), QStringList{device});
    ASSERT_EQ(StoredPreferences().owedDeviceRemovals().value(device), 1);

    for (int start = 2; start < DeviceRegistrations::maximumFailures; ++start) {
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_TRUE(DeviceRegistrations::isOwed(device)) << "given up after " << start << " failures of its own";
    }
    Backend::shared().set(QStringLiteral("remove=ok"));
    ASSERT_TRUE(removeOwedRegistrations());
    EXPECT_FALSE(DeviceRegistrations::isOwed(device));
    EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the registration stays at the back end";
}

// An earlier version's note of a removal sent and never answered (device -> count, no time) still
// keeps sign-ins off the device, as a removal that went at the first start that reads it: its time
// runs from then, and the note is kept in this version's form.
TEST_F(TokenFlows, AnEarlierVersionsUnansweredRemovalRunsItsTimeFromTheFirstStartThatReadsIt)
{
    const QString installation = CurrentDevice::identifierForVendor();
    platform::UserDefaults::standard().setObject(QVariantMap{{installation, 2}}, QStringLiteral("deviceRemovalsUnanswered"));
    EXPECT_TRUE(DeviceRegistrations::isInDoubt(installation));
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(QStringLiteral("deviceRemovalsUnanswered")));
    EXPECT_EQ(StoredPreferences().deviceRequestsInDoubt().value(installation).size(), 2);
    const std::optional<QString> device = signIn();
    ASSERT_TRUE(device);
    EXPECT_TRUE(*device != installation);
    ASSERT_TRUE(logOut());

    ageRequestsInDoubt(int(DeviceRegistrations::requestsInDoubtForMs / 60000) + 1);
    EXPECT_TRUE(signIn() == installation) << "the earlier version's note never ran out";
    ASSERT_TRUE(logOut());
}

// A registration's answer: the back end's own decision settles its request (a 2xx, or a 4xx: a
// refusal leaves nothing to remove); a gateway's 5xx leaves it in doubt, so the device stays owed
// its removal and the next sign-in goes under another one (a late registration would replace its
// token); an answer the app cannot use (a token of another type) leaves a registration, which the
// sign-in's end removes at once.
TEST_F(TokenFlows, OnlyTheBackEndsOwnAnswerSettlesARegistration)
{
    struct Case {
        const char *mode;
        bool webSession;
        bool owed;
        bool inDoubt;
    };
    const Case cases[] = {
        {"register=ok", true, false, false},
        {"register=ok", false, false, false}, // 401: no web session
        {"register=json", true, false, false},
        {"register=error500", true, true, true},
    };
    UserManager::sharedInstance();
    const QString installation = CurrentDevice::identifierForVendor();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.webSession ? "" : ", no web session"));
        Backend::shared().startClean();
        StoredPreferences().setOwedDeviceRemovals({});
        StoredPreferences().setDeviceRequestsInDoubt({});
        Backend::shared().set(QString::fromLatin1(c.mode));
        if (c.webSession)
            Backend::shared().signInOnTheWeb();
        NotificationRecorder recorder(tokenNotifications);
        TokenController::create()->registerDevice();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.names().isEmpty(); }, 20000));
        ASSERT_TRUE(owedRemovalsEnded());
        EXPECT_EQ(DeviceRegistrations::isOwed(installation), c.owed);
        EXPECT_EQ(DeviceRegistrations::isInDoubt(installation), c.inDoubt);
        if (recorder.names() == QStringList{"tokencreated"}) {
            ASSERT_TRUE(logOut());
        }

        Backend::shared().set(QStringLiteral("reset=1"));
        const std::optional<QString> again = signIn();
        ASSERT_TRUE(again);
        EXPECT_EQ(*again == installation, !c.inDoubt);
        ASSERT_TRUE(logOut());
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty());
    }
}

// "Logg ut" while the devices' route answers with a gateway's or the back end's failure, or a
// time-out or limit of what stands in front of it, and does nothing: however many starts the outage
// lasts, the removal stays owed and goes at each, and the first start once the back end is well
// removes the registration (before: the fifth start gave it up, and the registration and its token
// stayed at the back end for good).
TEST_F(TokenFlows, ARemovalLeftInDoubtGoesAtEveryStartUntilTheBackEndDecides)
{
    UserManager::sharedInstance();
    for (const char *outage : {"remove=status503", "remove=error500", "remove=status408", "remove=status429"}) {
        SCOPED_TRACE(outage);
        Backend::shared().startClean();
        StoredPreferences().setOwedDeviceRemovals({});
        StoredPreferences().setDeviceRequestsInDoubt({});
        const std::optional<QString> device = signIn();
        ASSERT_TRUE(device);
        const QString address = "/ip-web/kunde/devicer/" + *device + "/";
        Backend::shared().set(QString::fromLatin1(outage));
        ASSERT_TRUE(logOut());
        for (int start = 1; start <= DeviceRegistrations::maximumFailures + 1; ++start) {
            ASSERT_TRUE(removeOwedRegistrations());
            EXPECT_EQ(Backend::shared().requestsTo(address).size(), start + 1) << "start " << start << " sent no removal";
            EXPECT_TRUE(DeviceRegistrations::isOwed(*device)) << "given up at start " << start;
        }
        ASSERT_TRUE(Backend::shared().registeredDevices() == QStringList{*device});
        Backend::shared().set(QStringLiteral("remove=ok"));
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the registration stays at the back end";
        EXPECT_FALSE(DeviceRegistrations::isOwed(*device));
    }
}

// A sign-out whose removal was left in doubt (503), and a sign-in again under another device: the
// old registration's removal goes as the sign-in ends, and at each start while the customer stays
// signed in, until the back end takes it; the session's own registration stays (before: no removal
// went while signed in, and the old registration and its token stayed live beside the new one).
TEST_F(TokenFlows, ARemovalInDoubtGoesWhileTheNextSessionLasts)
{
    UserManager::sharedInstance();
    const std::optional<QString> old = signIn();
    ASSERT_TRUE(old);
    const QString oldAddress = "/ip-web/kunde/devicer/" + *old + "/";
    Backend::shared().set(QStringLiteral("remove=status503"));
    ASSERT_TRUE(logOut());
    ASSERT_EQ(Backend::shared().requestsTo(oldAddress).size(), 1);

    const std::optional<QString> session = signIn();
    ASSERT_TRUE(session);
    ASSERT_TRUE(*session != *old);
    EXPECT_EQ(Backend::shared().requestsTo(oldAddress).size(), 2) << "the sign-in's end sent no removal of the old device";
    EXPECT_TRUE(DeviceRegistrations::isOwed(*old));

    // A start signed in, the back end well again.
    Backend::shared().set(QStringLiteral("remove=ok"));
    ASSERT_TRUE(removeOwedRegistrations());
    EXPECT_EQ(Backend::shared().requestsTo(oldAddress).size(), 3) << "a start signed in sent no removal of the old device";
    EXPECT_FALSE(DeviceRegistrations::isOwed(*old));
    EXPECT_TRUE(Backend::shared().registeredDevices() == QStringList{*session});
    EXPECT_EQ(Backend::shared().requestsTo("/ip-web/kunde/devicer/" + *session + "/").size(), 0);
    EXPECT_TRUE(sessionLetIn());
    ASSERT_TRUE(logOut());
}

// "Logg ut" while the devices' route answers 503 (the back end did nothing), the app left running:
// the removal goes again within the run, after a back-off (made short here), and again while the
// outage lasts, until the back end decides it: a removal once it is well settles the note and the
// registration is gone, a refusal is counted and ends the tries (the next start sends it again);
// nothing more goes then (before: one removal, then none until the next start or sign-in, the
// registration and its token live at the back end as long as the app ran).
TEST_F(TokenFlows, ARemovalLeftInDoubtGoesAgainWhileTheAppRunsUntilTheBackEndDecides)
{
    struct Case {
        const char *decision;
        bool settled; // the back end said the registration is gone
        bool gone;    // and it is (the sandbox's 404 removes nothing)
    };
    const Case cases[] = {{"remove=ok", true, true}, {"remove=notfound", true, false}, {"remove=error403", false, false}};
    UserManager::sharedInstance();
    DeviceRegistrations::setRetryForTesting(DeviceRegistrations::Backoff{100, 400});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.decision);
        Backend::shared().startClean();
        StoredPreferences().setOwedDeviceRemovals({});
        StoredPreferences().setDeviceRequestsInDoubt({});
        const std::optional<QString> device = signIn();
        ASSERT_TRUE(device);
        const QString address = "/ip-web/kunde/devicer/" + *device + "/";
        Backend::shared().set(QStringLiteral("remove=status503"));
        ASSERT_TRUE(logOut());
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrivedCount("DELETE", address) >= 3; }, 15000))
            << "the removal did not go again while the app runs: " << arrivedCount("DELETE", address) << " went";
        EXPECT_TRUE(DeviceRegistrations::isOwed(*device));
        EXPECT_TRUE(Backend::shared().registeredDevices().contains(*device));

        Backend::shared().set(QString::fromLatin1(c.decision));
        ASSERT_TRUE(owedRemovalsEnded()) << "the removal still goes after the back end decided";
        ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
        EXPECT_EQ(Backend::shared().registeredDevices().isEmpty(), c.gone);
        EXPECT_EQ(DeviceRegistrations::isOwed(*device), !c.settled);
        if (!c.settled) {
            EXPECT_EQ(StoredPreferences().owedDeviceRemovals().value(*device), 1) << "the refusal was not counted once";
        }
        const QJsonArray decisive = Backend::shared().requestsTo(address);
        ASSERT_FALSE(decisive.isEmpty());
        EXPECT_EQ(decisive.last().toObject().value("method").toString(), "DELETE");
    }
}

// The back-off of a removal sent again: doubled from the first try up to the longest, one try timed
// at a time, none once the back end decided it (with no registration of the device in doubt) or it
// is no longer owed, so an outage however long costs the back end a request at most every 30 s.
TEST_F(TokenFlows, ARemovalSentAgainBacksOffUpToItsLongestAndStopsOnceDecided)
{
    DeviceRegistrations::setRetryForTesting(
        DeviceRegistrations::Backoff{DeviceRegistrations::firstRetryMs, DeviceRegistrations::longestRetryMs});
    const QString device = CurrentDevice::makeDeviceIdentifier();
    StoredPreferences().setOwedDeviceRemovals({{device, 0}});
    for (const qint64 expected : {2000, 4000, 8000, 16000, 30000, 30000}) {
        EXPECT_EQ(DeviceRegistrations::removalRetry(device), std::optional<qint64>(expected));
        EXPECT_EQ(DeviceRegistrations::removalRetry(device), std::nullopt) << "two tries timed at once";
        DeviceRegistrations::retryDue(device);
    }
    EXPECT_EQ(DeviceRegistrations::removalRetry(device, false, true), std::nullopt) << "sent again after a refusal";
    EXPECT_EQ(DeviceRegistrations::removalRetry(device), std::optional<qint64>(2000)) << "a new outage starts short";
    DeviceRegistrations::retryDue(device);
    StoredPreferences().setOwedDeviceRemovals({});
    EXPECT_EQ(DeviceRegistrations::removalRetry(device), std::nullopt) << "sent again once settled";
}

} // namespace deviceregistrationstest
