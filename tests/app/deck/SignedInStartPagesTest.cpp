// A signed-in start whose session ping or card deck fails shows the customer's cards from the deck
// file, and their pages know him: the customer the launch restored is in the pages' local storage
// and drawn on the overview card, not only once a deck succeeds. Each start is a process of its
// own, with a home of its own, put together as the app does it (DeckApp::launch(), then its window
// shown): the launch runs once a process, and it comes before the carousel exists, whatever the
// machine's speed.
#include "DeckTestSupport.h"
#include "HttpsFetch.h"
#include "LateTrafficCheck.h"
#include "QtPrinters.h"
#include "SandboxProcess.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cards/CardConfigurationFileHandler.h>
#include <app/cards/CardStore.h>
#include <app/cards/CardStoreFactory.h>
#include <app/deck/CardCollectionLoginCell.h>
#include <app/deck/CardCollectionWebViewCell.h>
#include <app/deck/DeckApp.h>
#include <app/launch/LocationPermission.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/Window.h>
#include <platform/webview/WebView.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

using namespace svk;
using sessiontest::Backend;

namespace signedinstartpagestest {

// Set in the process that makes one start: the name of its case.
const char kCase[] = "SVK_SIGNED_IN_START_CASE";
// Only that process starts the sandbox and the web engine.
const bool webEngine = qEnvironmentVariableIsSet(kCase) && sessiontest::registerWebEngineEnvironment();

const QString deckPath = QStringLiteral("/system/applikasjoner/mobilapp-tarnvik/kortstokk");
const QString pingPath = QStringLiteral("/ip-web/kunde/ping");
const QString kCustomerNumber = QStringLiteral("1000234567");
const QString kRelationship = QStringLiteral("1;3");

struct Case {
    const char *name;
    const char *hold;       // the path whose answers are held, or none
    const char *pingFault;  // the sandbox's fault for the first ping, or none
    const char *deckMode;   // the deck route's mode, or none
    const char *failedPath; // the request that must have failed (or be held) before the pages are read
    int failedStatus;       // its answer's status; 0: held, no answer yet
    bool signsOut = false;  // then "Logg ut" on the login card, the held answers let go after it
};

const Case kCases[] = {
    {"the ping held", "/ip-web/kunde/ping", nullptr, nullptr, "/ip-web/kunde/ping", 0},
    {"the ping answered 500, the deck held", "/system/applikasjoner/mobilapp-tarnvik/kortstokk", "500", nullptr,
     "/ip-web/kunde/ping", 500},
    {"the deck answered 503", nullptr, nullptr, "error503", "/system/applikasjoner/mobilapp-tarnvik/kortstokk", 503},
    {"the deck answered with the maintenance page", nullptr, nullptr, "vedlikehold",
     "/system/applikasjoner/mobilapp-tarnvik/kortstokk", 200},
    {"the deck held", "/system/applikasjoner/mobilapp-tarnvik/kortstokk", nullptr, nullptr,
     "/system/applikasjoner/mobilapp-tarnvik/kortstokk", 0, true},
};

void control(const QString &route, const char *method = "GET", const QByteArray &body = {})
{
    testsupport::httpsFetch(Backend::shared().baseUrl() + route, testsupport::SandboxProcess::caFile(), method, body,
                            "application/json");
}

// A device registered in a web session, as after the BankID login: a session token the back end
// knows, so that the ping, once it goes through, renews the session rather than end it.
QString registeredToken()
{
    using testsupport::httpsFetch;
    using testsupport::SandboxProcess;
    const auto state = httpsFetch(Backend::shared().baseUrl() + "/__sandbox/session?newsession=1", SandboxProcess::caFile());
    const QByteArray session = QJsonDocument::fromJson(state.body).object().value("newSession").toString().toUtf8();
    const auto registration = httpsFetch(Backend::shared().baseUrl() + "/ip-web/kunde/devicer/start-test/Testtelefon",
                                         SandboxProcess::caFile(), "POST",
                                         {"Cookie: PD-S-SESSION-ID=" + session, "X-Requested-By: csrf", "Content-Length: 0"});
    return registration.status == 200 ? QString::fromUtf8(registration.body) : QString();
}

// Whether a request to `path` has come, answered with `status` (0: still unanswered).
bool failed(const char *path, int status)
{
    for (const QJsonValue &request : Backend::shared().arrivedRequests()) {
        const QJsonObject entry = request.toObject();
        if (entry.value("path").toString() == QLatin1String(path) && entry.value("status").toInt() == status)
            return true;
    }
    return false;
}

// Runs this program's one start again in a process of its own, with a home of its own; true when
// it passed.
bool startPasses(const Case &start)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kCase), QString::fromLatin1(start.name));
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"})
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SignedInStartPages.OneStart")});
    const bool ended = program.waitForFinished(240000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    return ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

TEST(SignedInStartPages, TheCardsPagesHoldTheRestoredCustomerWhenThePingOrDeckFails)
{
    if (qEnvironmentVariableIsSet(kCase))
        GTEST_SKIP() << "run by the start's own process";
    for (const Case &start : kCases)
        EXPECT_TRUE(startPasses(start)) << start.name;
}

// One start, in the process startPasses() made for it.
TEST(SignedInStartPages, OneStart)
{
    const QString name = qEnvironmentVariable(kCase);
    if (name.isEmpty())
        GTEST_SKIP() << "run in a process of its own by TheCardsPagesHoldTheRestoredCustomerWhenThePingOrDeckFails";
    const Case *found = nullptr;
    for (const Case &start : kCases)
        found = name == QLatin1String(start.name) ? &start : found;
    ASSERT_TRUE(found) << name.toStdString();
    const Case &start = *found;
    SCOPED_TRACE(start.name);

    // What an earlier signed-in run left: the token, the customer and his deck file, the first
    // launch and the location question behind it.
    Backend::shared().startClean();
    control("/__sandbox/kortstokk?deck=innlogget");
    const sessiontest::Reply customersDeck = sessiontest::send(platform::UrlRequest(CardStoreFactory::kortstokkAddress()));
    control("/__sandbox/kortstokk?reset=1");
    ASSERT_TRUE(customersDeck.data);
    ASSERT_FALSE(CardConfigurationFileHandler().createOrUpdateFile(QString::fromLatin1(Constants::INNLOGGET_KORTSTOKK),
                                                                    *customersDeck.data));
    StoredPreferences preferences;
    preferences.storeUserModel(UserModel(kCustomerNumber, kRelationship));
    preferences.setHasLaunchedPreviously();
    platform::UserDefaults::standard().setBool(false, QString::fromLatin1(LocationPermission::ALLOWED_KEY));
    const QString token = registeredToken();
    ASSERT_FALSE(token.isEmpty());
    ASSERT_TRUE(TokenStore::storeToken(token));
    Backend::shared().clearRequests();

    if (start.hold) {
        ASSERT_TRUE(Backend::shared().holdAnswers(QString::fromLatin1(start.hold)));
    }
    if (start.pingFault)
        control("/__sandbox/hostile", "PUT",
                QJsonDocument(QJsonObject{{"fault", start.pingFault}, {"match", pingPath}, {"times", 1}}).toJson(QJsonDocument::Compact));
    if (start.deckMode)
        control(QStringLiteral("/__sandbox/kortstokk?deck=%1").arg(QLatin1String(start.deckMode)));
    // The back end mends before the test ends, however it ends, so that the start's traffic ends.
    bool mended = false;
    const auto mend = [&] {
        if (std::exchange(mended, true))
            return;
        control("/__sandbox/hostile", "DELETE");
        control("/__sandbox/kortstokk?reset=1");
        if (start.hold) {
            EXPECT_TRUE(Backend::shared().letAnswersGo(QString::fromLatin1(start.hold)));
        }
    };
    const auto mendAtTheEnd = qScopeGuard(mend);

    // The app's start: the launch and its first screen, then the window shown (app/main.cpp).
    platform::Window window;
    window.resize(390, 700);
    window.setRootViewController(DeckApp::launch());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *navigation = qobject_cast<platform::NavigationController *>(window.rootViewController());
    ASSERT_TRUE(navigation);
    auto *carousel = qobject_cast<CardCollectionViewController *>(navigation->topViewController());
    ASSERT_TRUE(carousel);

    // The customer's own card, from his deck file, in front.
    platform::web::WebView *overview = nullptr;
    ASSERT_TRUE(decktest::waitUntil(
        [&] {
            auto *cell = qobject_cast<CardCollectionWebViewCell *>(
                carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(1)));
            overview = cell && cell->card() && cell->card()->systemName() == QLatin1String("oversikt") ? cell->webView() : nullptr;
            return overview && !overview->isLoading() && overview->httpStatus() == 200 && decktest::pageReady(overview);
        },
        60000))
        << "the customer's overview card never loaded";
    const auto item = [&](const char *key) {
        return decktest::evaluate(overview, QStringLiteral("localStorage.getItem('%1')").arg(QLatin1String(key)));
    };
    // The bridge's first write into a card page ends with the install identifier: what it had of
    // the customer by then is in the storage before it.
    ASSERT_TRUE(decktest::waitUntil([&] { return !item("wa_uid").isNull(); }, 20000)) << "the bridge wrote nothing";
    // The ping or deck has failed (or is held) by now.
    ASSERT_TRUE(decktest::waitUntil([&] { return failed(start.failedPath, start.failedStatus); }, 20000));
    const QJsonObject kunde = QJsonDocument::fromJson(item("kunde").toString().toUtf8()).object();
    EXPECT_EQ(kunde.value("partref").toString(), kCustomerNumber) << "kunde: " << item("kunde").toString().toStdString();
    EXPECT_EQ(kunde.value("kundeforhold").toString(), kRelationship);
    if (kunde.value("partref").toString() == kCustomerNumber) {
        const QString drawn = QStringLiteral("document.querySelector('p.bare-innlogget [data-kunde=\"partref\"]').textContent");
        EXPECT_TRUE(decktest::waitUntil([&] { return decktest::evaluate(overview, drawn).toString() == kCustomerNumber; }, 10000))
            << "the page draws: " << decktest::evaluate(overview, drawn).toString().toStdString();
    }
    EXPECT_TRUE(TokenStore::getToken()) << "the start signed the customer out";

    if (start.signsOut) {
        // "Logg ut" while the customer's deck is still held: the pages are cleared, and the deck
        // that comes after the sign-out brings him back into none of them.
        CardCollectionLoginCell::setNetworkTest([] { return true; });
        const auto networkTest = qScopeGuard([] { CardCollectionLoginCell::setNetworkTest({}); });
        auto *loginCell = qobject_cast<CardCollectionLoginCell *>(
            carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(0)));
        ASSERT_TRUE(loginCell);
        ASSERT_TRUE(decktest::waitUntil([&] { return !loginCell->webView()->isLoading() && decktest::pageReady(loginCell->webView()); },
                                        20000));
        decktest::evaluate(loginCell->webView(), "document.getElementById('logout').click()");
        ASSERT_TRUE(decktest::waitUntil([&] { return !TokenStore::getToken() && UserManager::sharedInstance().getUser()->partref().isEmpty(); },
                                        30000))
            << "the customer was not signed out";
    }

    // The back end mends; the start's traffic ends before the test does, the deck's fetch timed to
    // go again after a failure included.
    mend();
    EXPECT_TRUE(testsupport::waitUntilSettled([] { return CardStoreFactory::fetchTimedToGoAgain(); }, 60000));

    if (start.signsOut) {
        // Any card page of the web host shows its storage: the signed-out deck's second card.
        platform::web::WebView *page = nullptr;
        ASSERT_TRUE(decktest::waitUntil(
            [&] {
                auto *cell = qobject_cast<CardCollectionWebViewCell *>(
                    carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(1)));
                page = cell && cell->card() && cell->card()->systemName() == QLatin1String("velkommen") ? cell->webView() : nullptr;
                return page && !page->isLoading() && decktest::pageReady(page);
            },
            30000))
            << "the signed-out deck never came";
        const QVariant stored = decktest::evaluate(page, "localStorage.getItem('kunde')");
        EXPECT_TRUE(QJsonDocument::fromJson(stored.toString().toUtf8()).object().value("partref").toString().isEmpty())
            << "kunde after the sign-out: " << stored.toString().toStdString();
        EXPECT_FALSE(decktest::evaluate(page, "JSON.stringify(localStorage)").toString().contains(kCustomerNumber));
    }
}

} // namespace signedinstartpagestest
