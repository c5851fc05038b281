// The session on a desktop without a usable keyring: this program runs with a session bus address
// where no bus listens (tests/app/session/CMakeLists.txt), so the keychain keeps nothing: a sign-in
// holds for the process, and a registration and the removal after it name one device.
#include "SessionTestSupport.h"

#include <app/cache/UrlProtocol.h>
#include <app/session/CookieHandler.h>
#include <app/session/CurrentDevice.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenController.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/session/WebSessionEnd.h>
#include <app/shell/Constants.h>

#include <platform/net/UrlProtocol.h>

#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;

namespace {

// The warnings the program writes (from any thread), passed on to the handler before.
class WarningLog {
public:
    WarningLog() { s_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(s_previous); }

    static QStringList lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg) {
            QMutexLocker lock(&s_mutex);
            s_lines.append(message);
        }
        s_previous(type, context, message);
    }

    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// "/ip-web/kunde/devicer/<device>/..." -> "<device>"
QStringList devicesOfRequests(const char *method)
{
    const QString prefix = QStringLiteral("/ip-web/kunde/devicer/");
    QStringList devices;
    for (const QJsonValue &value : Backend::shared().requests()) {
        const QJsonObject request = value.toObject();
        const QString path = request.value(QStringLiteral("path")).toString();
        if (request.value(QStringLiteral("method")).toString() == QLatin1String(method) && path.startsWith(prefix))
            devices.append(path.mid(prefix.size()).section(QLatin1Char('/'), 0, 0));
    }
    return devices;
}

} // namespace

TEST(SessionWithoutKeyring, RegistrationAndRemovalNameOneDeviceAndTheLogSaysOnceThatNothingIsKept)
{
    WarningLog warnings;
    Backend::shared().startClean();
    Backend::shared().signInOnTheWeb();
    const QStringList names = {"tokencreated", "tokendeletedfinished", "COULD_NOT_RETRIEVE_TOKEN"};
    NotificationRecorder recorder(names);

    TokenController::create()->registerDevice();
    ASSERT_TRUE(recorder.waitFor("tokencreated")) << recorder.names().join(QLatin1Char(' ')).toStdString();

    TokenController::create()->unregisterDevice();
    ASSERT_TRUE(recorder.waitFor("tokendeletedfinished"));
    EXPECT_EQ(recorder.names(), (QStringList{"tokencreated", "tokendeletedfinished"}));

    const QStringList registered = devicesOfRequests("POST");
    const QStringList removed = devicesOfRequests("DELETE");
    ASSERT_EQ(registered.size(), 1);
    ASSERT_EQ(removed.size(), 1);
    // Compared without printing: the device identifier stays out of every output.
    EXPECT_TRUE(removed.first() == registered.first()) << "the removal names another device than the registration";
    // The same for the rest of the process.
    for (int call = 0; call < 2; ++call)
        EXPECT_TRUE(CurrentDevice::getCurrentDeviceUUID() == registered.first()) << "call " << call;

    const QStringList said = warnings.lines().filter(QStringLiteral("cannot be kept across starts"));
    EXPECT_EQ(said.size(), 1) << warnings.lines().join(QLatin1Char('\n')).toStdString();
    for (const QString &line : warnings.lines())
        EXPECT_FALSE(line.contains(registered.first(), Qt::CaseInsensitive)) << "a warning names the device";
}

// A sign-in the back end accepted holds for the process although the keychain keeps nothing: the
// private area's requests carry the session token, so the back end never sends them to the login
// service (which would end the session), until the customer signs out. The registration the keychain
// could not keep is owed a removal at a later start, unless the sign-out removes it.
TEST(SessionWithoutKeyring, ASignInHoldsForTheProcessUntilTheCustomerSignsOut)
{
    Backend::shared().startClean();
    Backend::shared().signInOnTheWeb();
    UserManager::sharedInstance();
    platform::UrlProtocol::registerClass<svk::UrlProtocol>();
    const QStringList names = {"tokencreated", "tokeninvalidated", "tokendeletedfinished", "logoutevent"};
    NotificationRecorder recorder(names);

    TokenController::create()->registerDevice();
    ASSERT_TRUE(recorder.waitFor("tokencreated"));
    const std::optional<QString> token = TokenStore::getToken();
    ASSERT_TRUE(token.has_value()) << "the sign-in did not last";
    EXPECT_TRUE(UserManager::sharedInstance().isLoggedIn());
    EXPECT_TRUE(CsrfTokenStore::getCsrfToken().has_value());
    EXPECT_TRUE(StoredPreferences().deviceRemovalOwed());

    // The web session has gone (a new start of the pages); the session token stands for it.
    CookieHandler::deleteAllCookies();
    Backend::shared().clearRequests();
    const sessiontest::Reply ping = sessiontest::send(platform::UrlRequest(QUrl(Constants::URLs::IP_WEB() + "kunde/ping")));
    ASSERT_TRUE(ping.response);
    EXPECT_EQ(ping.response->statusCode, 200);
    EXPECT_EQ(ping.response->url.path(), "/ip-web/kunde/ping") << "sent to the login service";
    const QJsonArray seen = Backend::shared().requestsTo("/ip-web/kunde/ping");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.at(0).toObject().value("headers").toObject().value("token").toString() == *token)
        << "the request went without the session token";
    EXPECT_EQ(recorder.count("tokeninvalidated"), 0);
    EXPECT_TRUE(UserManager::sharedInstance().isLoggedIn());

    // The customer's sign-out removes the device and ends the session here too.
    UserManager::sharedInstance().unregisterDevice();
    ASSERT_TRUE(recorder.waitFor("logoutevent"));
    EXPECT_EQ(devicesOfRequests("DELETE").size(), 1);
    EXPECT_FALSE(TokenStore::getToken());
    EXPECT_FALSE(UserManager::sharedInstance().isLoggedIn());
    EXPECT_FALSE(StoredPreferences().deviceRemovalOwed());
    // The logout page, sent as the sign-out ended, has its answer.
    EXPECT_TRUE(QTest::qWaitFor([] { return WebSessionEnd::underWay() == 0; }, 20000));
    platform::UrlProtocol::unregisterClass<svk::UrlProtocol>();
}
