// The web session's end at the back end, owed by a sign-out until the logout page answers: the
// sign-out ends on the device at once, whatever the page answers, and the page goes again with the
// ended session's cookie (kept in the keychain only) after a back-off, in the same process and at a
// later start, until answered; a later customer's session in the jar is never sent nor touched.
#include "SessionTestSupport.h"

#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/session/WebSessionEnd.h>
#include <app/shell/Constants.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/keychain/SecretStore.h>
#include <platform/net/CookieStore.h>

#include <LateTrafficCheck.h>

#include <QFile>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;

namespace websessionendtest {

const QString kLogoutPage = QStringLiteral("/pkmslogout");

// The web host's session cookie in the app's jar; empty when there is none.
QString sessionInTheJar()
{
    for (const platform::HttpCookie &cookie : platform::CookieStore::shared().cookies()) {
        if (cookie.name == QLatin1String("PD-S-SESSION-ID"))
            return cookie.value;
    }
    return {};
}

// The logout page's requests that arrived: each one's Cookie header, arrival time and status (0: not
// answered yet).
struct Page {
    QString cookie;
    qint64 time;
    int status;
};
QList<Page> logoutPages()
{
    QList<Page> pages;
    for (const QJsonValue &value : Backend::shared().arrivedRequests()) {
        const QJsonObject request = value.toObject();
        if (request.value("path").toString() == kLogoutPage)
            pages.append({request.value("headers").toObject().value("cookie").toString(),
                          qint64(request.value("time").toDouble()), request.value("status").toInt()});
    }
    return pages;
}

// The standard user defaults' file: its bytes, then every key and text as the app reads them back.
QByteArray userDefaultsOnDisk()
{
    platform::UserDefaults::standard().synchronize();
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/UserDefaults.ini");
    QFile file(path);
    QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        text += '\n' + key.toUtf8() + '=' + value.toString().toUtf8();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            text += '\n' + it.key().toUtf8() + '=' + it.value().toString().toUtf8();
    }
    return text;
}

std::optional<QByteArray> keptCookies(platform::SecretStore::ReadError *error = nullptr)
{
    return WebSessionEnd::keychain().data(QStringLiteral("web-session-end"), error);
}

TEST(WebSessionEnd, ASignOutEndsAtOnceAndItsLogoutPageGoesAgainUntilAnswered)
{
    Backend::shared().startClean();
    UserManager::sharedInstance();
    WebSessionEnd::setBackoffForTesting(WebSessionEnd::Backoff{100, 400});
    QStringList alerts;
    UserManager::setAlertPresenter([&alerts](const QString &title, const QString &, const QString &) { alerts << title; });
    const auto cleanUp = qScopeGuard([] {
        UserManager::setAlertPresenter({});
        WebSessionEnd::setBackoffForTesting(std::nullopt);
    });

    Backend::shared().signInOnTheWeb();
    const QString session = sessionInTheJar();
    ASSERT_FALSE(session.isEmpty());
    TokenStore::storeToken(QStringLiteral("t"));
    StoredPreferences().storeUserModel(UserModel(QStringLiteral("1000234567"), QStringLiteral("3")));
    Backend::shared().set(QStringLiteral("logout=error500"));
    ASSERT_TRUE(Backend::shared().holdAnswers(kLogoutPage));

    // "Logg ut" while the logout page does not answer: the sign-out ends on the device meanwhile.
    NotificationRecorder recorder({QStringLiteral("logoutevent")});
    UserManager::sharedInstance().unregisterDevice();
    EXPECT_TRUE(recorder.waitFor(QStringLiteral("logoutevent"), 1, 20000)) << "the sign-out waited for the logout page";
    ASSERT_TRUE(QTest::qWaitFor([] { return !logoutPages().isEmpty(); }, 20000));
    EXPECT_EQ(logoutPages().constFirst().status, 0) << "the logout page had answered before the sign-out ended";
    EXPECT_TRUE(StoredPreferences().getUserModel().partref().isEmpty()) << "the stored customer stays";
    EXPECT_TRUE(sessionInTheJar().isEmpty()) << "the web session stays in the jar";
    EXPECT_EQ(logoutPages().constFirst().cookie, QStringLiteral("PD-S-SESSION-ID=") + session);

    // Its cookie is kept in the keychain, and only there.
    ASSERT_TRUE(QTest::qWaitFor([] { return keptCookies().has_value(); }, 20000));
    EXPECT_TRUE(keptCookies()->contains(session.toUtf8()));
    EXPECT_TRUE(StoredPreferences().webSessionEndOwed());
    const QByteArray defaults = userDefaultsOnDisk();
    EXPECT_TRUE(defaults.contains("webSessionEndOwed"));
    EXPECT_FALSE(defaults.contains(session.toUtf8())) << "the web session's cookie in the user defaults";

    // The page answers 500: the customer is told once, and it goes again, each time after twice the
    // wait before, up to the longest.
    ASSERT_TRUE(Backend::shared().letAnswersGo(kLogoutPage));
    ASSERT_TRUE(QTest::qWaitFor([] { return logoutPages().size() >= 5; }, 30000)) << logoutPages().size();
    const QList<Page> pages = logoutPages();
    const qint64 waits[] = {100, 200, 400, 400};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pages.at(i + 1).cookie, pages.first().cookie);
        EXPECT_GE(pages.at(i + 1).time - pages.at(i).time, waits[i]) << "try " << i + 2;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 10000));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("En feil har oppstått under utlogging")});

    // A later start: what this process knew is gone, the keychain and the note stay. A second
    // customer's web session is in the jar meanwhile.
    WebSessionEnd::forgetForTesting();
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    Backend::shared().signInOnTheWeb();
    const QString second = sessionInTheJar();
    const qsizetype before = logoutPages().size();
    WebSessionEnd::resumeOwed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logoutPages().size() >= before + 2; }, 20000)) << "the next start sent nothing";
    Backend::shared().set(QStringLiteral("logout=ok"));
    ASSERT_TRUE(QTest::qWaitFor([] { return WebSessionEnd::underWay() == 0; }, 20000)) << "the end was never settled";
    EXPECT_EQ(logoutPages().constLast().status, 200);
    for (const Page &page : logoutPages())
        EXPECT_EQ(page.cookie, QStringLiteral("PD-S-SESSION-ID=") + session) << "another session's cookie went";
    EXPECT_EQ(sessionInTheJar(), second) << "the later customer's session left the jar";
    platform::SecretStore::ReadError error = platform::SecretStore::ReadError::Unreadable;
    EXPECT_FALSE(keptCookies(&error));
    EXPECT_EQ(error, platform::SecretStore::ReadError::NotFound) << "the cookie stays in the keychain";
    EXPECT_FALSE(StoredPreferences().webSessionEndOwed());
    EXPECT_EQ(alerts.size(), 1) << "the customer was told again";

    EXPECT_TRUE(sessiontest::owedRemovalsEnded());
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
}

} // namespace websessionendtest
