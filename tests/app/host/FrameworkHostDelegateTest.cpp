// What the app answers the claims framework: the headers from the keychain as it is at each read,
// the CSRF token the framework renews, URL opening through the app's allow-list, the activity
// indicator on the main thread, and the constants; and a framework request that carries them, whose
// answer is kept only within the sign-in it was sent under.
#include "HeldKeychain.h"
#include "SessionTestSupport.h"

#include <app/host/FrameworkHostDelegate.h>
#include <app/host/NetworkActivityIndicator.h>
#include <app/session/CurrentDevice.h>
#include <app/session/KeychainManager.h>
#include <app/session/TokenStore.h>
#include <app/shell/Constants.h>

#include <ClaimKit/core/InsurerRequests.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace svk;

namespace frameworkhostdelegatetest {

class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    explicit DesktopCatcher(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopCatcher() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }

private:
    QStringList m_schemes;
};

class HostDelegate : public ::testing::Test {
protected:
    void SetUp() override { KeychainManager::sharedManager().clear(); }
    void TearDown() override
    {
        ck::setFrameworkDelegate(nullptr);
        KeychainManager::sharedManager().clear();
    }
    FrameworkHostDelegate host;
};

TEST_F(HostDelegate, HeadersFollowTheKeychainAtEveryRead)
{
    const QString device = CurrentDevice::getCurrentDeviceUUID();
    const ck::HTTPHeaders signedOut{{"Applikasjon", "TARNVIKAPP"}, {"X-Klient-Navn", "ZevAraDivuda-iOS"},
                                    {"token", ""}, {"X-Requested-By", ""}, {"devid", device}};
    EXPECT_EQ(host.networkingAuthenticationHTTPHeaders(), signedOut);

    TokenStore::storeToken(QStringLiteral("okt-1"));
    host.didUpdateCSRFToken(QStringLiteral("csrf-fra-rammeverket"));
    ck::HTTPHeaders headers = host.networkingAuthenticationHTTPHeaders();
    EXPECT_EQ(headers.value("token"), "okt-1");
    EXPECT_EQ(headers.value("X-Requested-By"), "csrf-fra-rammeverket");
    // The app's own CSRF fetch writes the same item: the newest token wins.
    CsrfTokenStore::storeCsrfToken(QStringLiteral("csrf-fra-appen"));
    EXPECT_EQ(host.networkingAuthenticationHTTPHeaders().value("X-Requested-By"), "csrf-fra-appen");

    // Signed out: the items are gone, the device identifier comes back stored anew.
    KeychainManager::sharedManager().clear();
    headers = host.networkingAuthenticationHTTPHeaders();
    EXPECT_EQ(headers.value("token"), "");
    EXPECT_EQ(headers.value("X-Requested-By"), "");
    EXPECT_FALSE(headers.value("devid").isEmpty());
    EXPECT_EQ(headers.size(), 5);
}

TEST_F(HostDelegate, ConstantsAndBaseAddress)
{
    EXPECT_EQ(host.insuranceListLeftBarButtonType(), ck::InsuranceListLeftBarButtonType::DismissButton);
    EXPECT_FALSE(host.isDemo());
    EXPECT_EQ(host.environment(), ck::ClaimKitEnvironment::Production);
    EXPECT_EQ(host.networkingBaseURL(), QUrl(Constants::BASE_URL()));
    EXPECT_TRUE(host.networkingBaseURL().toString().endsWith('/'));
}

TEST_F(HostDelegate, OpensOnlyWhatTheAllowListTakes)
{
    DesktopCatcher desktop({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("ukjent"),
                            QStringLiteral("file"), QStringLiteral("tel")});
    struct Case {
        const char *url;
        bool opens;
    } cases[] = {
        {"https://www.solvarkin.no/kontakt", true},
        {"tel:+4722334455", true},
        {"ukjent:noe", false},
        {"http://www.solvarkin.no/", false},
        {"file:///etc/passwd", false},
    };
    for (const Case &c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(host.canOpen(url), c.opens) << c.url;
        desktop.opened.clear();
        host.open(url);
        EXPECT_EQ(!desktop.opened.isEmpty(), c.opens) << c.url;
    }
}

TEST_F(HostDelegate, TheActivityIndicatorIsSetOnTheMainThread)
{
    std::thread worker([this] { host.networkActivityIndicatorVisible(true); });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([] { return NetworkActivityIndicator::shared().isVisible(); }, 5000));
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Shown twice, hidden once: gone.
    host.networkActivityIndicatorVisible(true);
    host.networkActivityIndicatorVisible(false);
    EXPECT_FALSE(NetworkActivityIndicator::shared().isVisible());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(HostDelegate, AFrameworkRequestCarriesTheHeadersAndTheRenewedTokenIsKept)
{
    const sessiontest::Backend &backend = sessiontest::Backend::shared();
    backend.startClean();
    TokenStore::storeToken(QStringLiteral("okt-2"));
    auto shared = std::make_shared<FrameworkHostDelegate>();
    ck::setFrameworkDelegate(shared);

    std::optional<ck::TokenResult> token;
    ck::InsurerRequests::fetchCSRFToken([&](const ck::TokenResult &result) { token = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return token.has_value(); }, 20000));
    ASSERT_TRUE(token->isSuccess());
    EXPECT_EQ(CsrfTokenStore::getCsrfToken(), QStringLiteral("sandbox-csrf-token"));

    const QJsonArray requests = backend.requestsTo(QStringLiteral("/ip-web/kunde/csrf-token"));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject headers = requests.at(0).toObject().value("headers").toObject();
    EXPECT_EQ(headers.value("applikasjon").toString(), "TARNVIKAPP");
    EXPECT_EQ(headers.value("x-klient-navn").toString(), "ZevAraDivuda-iOS");
    EXPECT_EQ(headers.value("token").toString(), "okt-2");
    EXPECT_EQ(headers.value("devid").toString(), CurrentDevice::getCurrentDeviceUUID());
}

// The framework's answer to a request sent signed in arrives after "Logg ut" has begun: the
// renewed CSRF token in it is not kept, and the request's caller hears that the session ended.
TEST_F(HostDelegate, AFrameworkAnswerAfterTheSignOutKeepsNothing)
{
    const sessiontest::Backend &backend = sessiontest::Backend::shared();
    backend.startClean();
    const QString path = QStringLiteral("/ip-web/kunde/csrf-token");
    ASSERT_TRUE(backend.holdAnswers(path));
    TokenStore::storeToken(QStringLiteral("okt-3"));
    auto shared = std::make_shared<FrameworkHostDelegate>();
    ck::setFrameworkDelegate(shared);
    const ck::SessionMark signedIn = shared->sessionMark();
    EXPECT_TRUE(shared->isPresentSession(signedIn));

    std::optional<ck::TokenResult> token;
    ck::InsurerRequests::fetchCSRFToken([&](const ck::TokenResult &result) { token = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.arrivedRequests().isEmpty(); }, 20000));
    TokenStore::deleteToken();
    EXPECT_FALSE(shared->isPresentSession(signedIn));
    ASSERT_TRUE(backend.letAnswersGo(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return token.has_value(); }, 20000));
    ASSERT_FALSE(token->isSuccess());
    EXPECT_EQ(token->error()->kind(), ck::RequestError::Kind::SessionEnded);
    EXPECT_EQ(CsrfTokenStore::getCsrfToken(), std::nullopt);
    ASSERT_EQ(backend.requestsTo(path).size(), 1);
    EXPECT_EQ(backend.requestsTo(path).at(0).toObject().value("headers").toObject().value("token").toString(), "okt-3");
}

// The framework takes the session's mark at every request it sends with the headers: the sign-in
// state's count alone, which never waits for the keychain (held here, as a keyring that does not
// answer holds it), and which stays the present session's until the sign-in state changes. A caller
// that waits for the held keychain returns only once it has given up on it (15 s), which leaves the
// keychain silent.
TEST_F(HostDelegate, TheSessionMarkIsTakenWithoutAskingTheKeychain)
{
    TokenStore::storeToken(QStringLiteral("okt-4"));
    ck::SessionMark signedIn = 0;
    {
        sessiontest::HeldKeychain keychain;
        ASSERT_TRUE(keychain.holding());
        signedIn = host.sessionMark();
        EXPECT_TRUE(host.isPresentSession(signedIn));
        EXPECT_FALSE(keychain.aCallerGaveUp()) << "the mark waited for the keychain";
    }
    EXPECT_TRUE(host.isPresentSession(signedIn));
    TokenStore::deleteToken();
    EXPECT_FALSE(host.isPresentSession(signedIn)) << "the mark outlived the sign-out";
    const ck::SessionMark signedOut = host.sessionMark();
    EXPECT_TRUE(host.isPresentSession(signedOut));
    TokenStore::storeToken(QStringLiteral("okt-5"));
    EXPECT_FALSE(host.isPresentSession(signedOut)) << "the mark outlived the sign-in";
}

} // namespace frameworkhostdelegatetest

#include "FrameworkHostDelegateTest.moc"
