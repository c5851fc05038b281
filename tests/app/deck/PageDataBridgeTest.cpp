// The page data bridge: values that come before any card page has loaded wait and reach the first
// page that loads, exactly as given (never as script), and a clear needs a loaded page; a sign-out's
// clearing that finds none is made by the next card page before its own script reads the storage,
// also after a close.
#include "DeckTestSupport.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/deck/DeckLaunchPresenter.h>
#include <app/deck/JavascriptExecutor.h>
#include <app/launch/SessionEndAlerts.h>
#include <app/shell/Constants.h>
#include <app/shell/NotificationNames.h>
#include <app/shell/UniqueIdentifier.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/notifications/NotificationCenter.h>
#include <platform/webview/WebView.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace svk;

namespace pagedatabridgetest {

const bool pageDataBridgeWebEngine = sessiontest::registerWebEngineEnvironment();

struct Loads : platform::web::WebView::Delegate {
    int finished = 0;
    void didFinishLoad(platform::web::WebView &, int) override { ++finished; }
};

class PageDataBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        sessiontest::Backend::shared().startClean();
        bridge.reset();
        view.setDelegate(&loads);
        view.resize(390, 600);
        view.show();
        view.loadRequest(QUrl(Constants::URLs::BASE()
                              + "_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/velkommen/index.html"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return loads.finished > 0; }, 30000));
        decktest::evaluate(&view, "localStorage.clear()");
    }
    void TearDown() override
    {
        bridge.reset();
        view.setDelegate(nullptr);
    }
    QVariant item(const char *key)
    {
        return decktest::evaluate(&view, QStringLiteral("localStorage.getItem('%1')").arg(QLatin1String(key)));
    }
    // Loads the card page `card` in `into` and answers what the page's own script found in the
    // storage as it first ran.
    static QVariantMap seenAtLoad(platform::web::WebView &into, const char *card)
    {
        Loads loaded;
        into.setDelegate(&loaded);
        into.loadRequest(QUrl(Constants::URLs::BASE() + "_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/"
                              + QLatin1String(card) + "/index.html"));
        const bool finished = QTest::qWaitFor([&] { return loaded.finished > 0; }, 30000);
        into.setDelegate(nullptr);
        if (!finished)
            return {};
        return decktest::evaluate(&into, "window.kortVedLasting").toMap();
    }
    // The customer's values in the pages' storage, as a page he saw them in left them.
    void signedInCustomerInStorage()
    {
        bridge.setMostRecentlyLoadedWebView(&view);
        bool written = false;
        bridge.writeKundeToLocalStorage(UserModel(QStringLiteral("1000234567"), QStringLiteral("1;3")));
        bridge.writeReisekortToLocalstorage(
            QJsonObject{{"reisekort", QJsonArray{QJsonObject{{"navn", "Ingrid Solberg"}, {"polisenummer", "72380958"}}}}},
            [&] { written = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return written; }, 5000));
        // Its cell goes: no card page is loaded when he signs out.
        bridge.setMostRecentlyLoadedWebView(nullptr);
    }
    static QString defaultsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/UserDefaults.ini");
    }

    JavascriptExecutor &bridge = JavascriptExecutor::sharedInstance();
    Loads loads;
    platform::web::WebView view;
};

TEST(PageDataBridgeScripts, ValuesAreJsonStringLiterals)
{
    const struct {
        QString value;
        QString literal;
    } cases[] = {
        {QStringLiteral("Norway"), QStringLiteral("\"Norway\"")},
        {QStringLiteral("a'b"), QStringLiteral("\"a'b\"")},
        {QStringLiteral("\"); alert(1); (\""), QStringLiteral("\"\\\"); alert(1); (\\\"\"")},
        {QStringLiteral("back\\slash"), QStringLiteral("\"back\\\\slash\"")},
        {QStringLiteral("line\nbreak\t"), QStringLiteral("\"line\\nbreak\\t\"")},
        {QString(QChar(0x2028)) + QChar(0x2029), QStringLiteral("\"\\u2028\\u2029\"")},
        {QStringLiteral("Tromsø"), QStringLiteral("\"Tromsø\"")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JavascriptExecutor::stringLiteral(c.value), c.literal) << c.value.toStdString();
    EXPECT_EQ(JavascriptExecutor::setItemScript("wa_uid", "x');evil('"), "localStorage.setItem(\"wa_uid\", \"x');evil('\")");
}

TEST(PageDataBridgeScripts, FlatteningRemovesLineBreaksButKeepsEscapedBackslashes)
{
    const QJsonObject card{{"navn", "Kari\nNordmann"}, {"sti", "C:\\nye"}, {"n", 1}};
    const QString flat = JavascriptExecutor::flattened(QJsonObject{{"reisekort", QJsonArray{card}}});
    EXPECT_FALSE(flat.contains('\n'));
    const QJsonObject back = QJsonDocument::fromJson(flat.toUtf8()).object();
    const QJsonObject first = back.value("reisekort").toArray().first().toObject();
    EXPECT_EQ(first.value("navn").toString(), "KariNordmann");
    EXPECT_EQ(first.value("sti").toString(), "C:\\nye") << "a backslash followed by n in a text is data";
    EXPECT_EQ(first.value("n").toInt(), 1);
}

TEST_F(PageDataBridge, ValuesWaitForTheFirstPageAndArriveExactly)
{
    const QString identifier = QStringLiteral("ab'); window.injected = true; ('");
    const QJsonObject reisekort{{"reisekort", QJsonArray{QJsonObject{{"navn", "O'Brien \"Ola\" \\ Nordmann"}}}}};
    bridge.writeUniqueIdentifierToLocalStorage(identifier);
    bridge.writeLocationToLocalStorage(QStringLiteral("Côte d’Ivoire \"CI\""));
    bridge.writeKundeToLocalStorage(UserModel(QStringLiteral("1000234567"), QStringLiteral("1;3")));
    bridge.writeReisekortToLocalstorage(reisekort);
    EXPECT_TRUE(bridge.hasPendingIdentifier() && bridge.hasPendingCountry() && bridge.hasPendingUser()
                && bridge.hasPendingReisekort());
    EXPECT_TRUE(item("wa_uid").isNull()) << "nothing is written before a card page has loaded";

    bridge.setMostRecentlyLoadedWebView(&view);
    bridge.flushExecutor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item("wa_uid").isNull() && !bridge.hasPendingIdentifier(); }, 5000));
    EXPECT_EQ(item("wa_uid").toString(), identifier);
    EXPECT_FALSE(decktest::evaluate(&view, "window.injected === true").toBool()) << "the identifier never runs as script";
    EXPECT_EQ(item("country").toString(), QStringLiteral("Côte d’Ivoire \"CI\""));
    EXPECT_EQ(QJsonDocument::fromJson(item("kunde").toString().toUtf8()).object(),
              (QJsonObject{{"partref", "1000234567"}, {"kundeforhold", "1;3"}}));
    EXPECT_EQ(QJsonDocument::fromJson(item("reisekort").toString().toUtf8()).object(), reisekort);
    EXPECT_FALSE(bridge.hasPendingCountry() || bridge.hasPendingUser() || bridge.hasPendingReisekort());

    // Two customers in a row: the later one stays.
    bool done = false;
    bridge.writeKundeToLocalStorage(UserModel(QStringLiteral("1"), QString()));
    bridge.writeKundeToLocalStorage(UserModel(QStringLiteral("2"), QString()), [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(QJsonDocument::fromJson(item("kunde").toString().toUtf8()).object().value("partref").toString(), "2");
}

TEST_F(PageDataBridge, ClearNeedsALoadedPageAndPutsTheIdentifierBack)
{
    bool called = false;
    bridge.clearLocalStorageAndPutBackUniqueIdentifier(QStringLiteral("Ab3dE9"), [&] { called = true; });
    bridge.setMostRecentlyLoadedWebView(&view);
    decktest::evaluate(&view, "localStorage.setItem('kunde', 'x')");
    bridge.flushExecutor();
    // A marker behind the flush: the lost clear would have run before it.
    bool marker = false;
    bridge.writeLocationToLocalStorage(QStringLiteral("Norway"), [&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, 5000));
    EXPECT_FALSE(called) << "a clear without a loaded page is lost";
    EXPECT_EQ(item("kunde").toString(), "x");

    bridge.clearLocalStorageAndPutBackUniqueIdentifier(QStringLiteral("Ab3dE9"), [&] { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 5000));
    EXPECT_TRUE(item("kunde").isNull());
    EXPECT_TRUE(item("country").isNull());
    EXPECT_EQ(item("wa_uid").toString(), "Ab3dE9");
}

// A sign-out while no card page is loaded (the cells that had one have gone): the origin's storage
// still holds what the pages were given, and the next page's load clears it before anything written
// since.
TEST_F(PageDataBridge, ASignOutsClearingWithNoPageLoadedIsMadeAtTheNextPageLoad)
{
    decktest::evaluate(&view, "localStorage.setItem('reisekort', '{\\\"navn\\\":\\\"Ola\\\"}')");
    decktest::evaluate(&view, "localStorage.setItem('kunde', 'x')");
    ASSERT_EQ(bridge.mostRecentlyLoadedWebView(), nullptr);
    bridge.clearCustomerData(QStringLiteral("Ab3dE9"));
    bridge.writeLocationToLocalStorage(QStringLiteral("Norway"));

    bridge.setMostRecentlyLoadedWebView(&view);
    bridge.flushExecutor();
    bool marker = false;
    bridge.writeUniqueIdentifierToLocalStorage(QStringLiteral("Ab3dE9"), [&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, 5000));
    EXPECT_TRUE(item("reisekort").isNull()) << "the customer's travel cards outlived the sign-out";
    EXPECT_TRUE(item("kunde").isNull());
    EXPECT_EQ(item("country").toString(), QStringLiteral("Norway")) << "written after the sign-out";
    EXPECT_EQ(item("wa_uid").toString(), QStringLiteral("Ab3dE9"));
}

// The next card page, in a view of its own as the carousel's next cell has it: its script reads no
// value of the customer who signed out, not even at its first run; once that page has loaded, what
// was written since stays, also for the pages after it.
TEST_F(PageDataBridge, TheNextCardPageReadsNothingOfTheCustomerWhoSignedOut)
{
    signedInCustomerInStorage();
    bridge.clearCustomerData(QStringLiteral("Ab3dE9"));
    bridge.writeLocationToLocalStorage(QStringLiteral("Norway"));

    platform::web::WebView next;
    next.resize(390, 600);
    next.show();
    const QVariantMap seen = seenAtLoad(next, "reisekort");
    ASSERT_TRUE(seen.contains("wa_uid")) << "the card page did not load";
    EXPECT_TRUE(seen.value("kunde").isNull()) << seen.value("kunde").toString().toStdString();
    EXPECT_TRUE(seen.value("reisekort").isNull()) << seen.value("reisekort").toString().toStdString();
    EXPECT_EQ(seen.value("wa_uid").toString(), QStringLiteral("Ab3dE9")) << "the install's identifier is kept";

    bridge.setMostRecentlyLoadedWebView(&next);
    bridge.flushExecutor();
    bool marker = false;
    bridge.writeUniqueIdentifierToLocalStorage(QStringLiteral("Ab3dE9"), [&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, 5000));
    EXPECT_FALSE(bridge.hasClearOwed());
    EXPECT_EQ(item("country").toString(), QStringLiteral("Norway")) << "written after the sign-out";
    EXPECT_TRUE(item("kunde").isNull());

    const QVariantMap later = seenAtLoad(view, "velkommen");
    EXPECT_EQ(later.value("country").toString(), QStringLiteral("Norway")) << "a page after the clearing emptied it again";
}

// The app closed while the clearing is owed: the next start's first card page makes it before its
// own script runs, and it is owed no more.
TEST_F(PageDataBridge, AClearingOwedAtACloseIsMadeByTheNextStartsFirstCardPage)
{
    signedInCustomerInStorage();
    bridge.clearCustomerData(QStringLiteral("Ab3dE9"));
    EXPECT_EQ(platform::UserDefaults(defaultsFile()).stringForKey(QStringLiteral("pageStorageClearingOwed")),
              QStringLiteral("Ab3dE9"))
        << "the owed clearing is not on disk";

    // The close takes what the process held (the storage is left as the customer's pages left it),
    // and the next start comes.
    bridge.reset();
    bridge.resumeOwedClearing();

    platform::web::WebView first;
    const QVariantMap seen = seenAtLoad(first, "velkommen");
    ASSERT_TRUE(seen.contains("wa_uid")) << "the card page did not load";
    EXPECT_TRUE(seen.value("kunde").isNull()) << seen.value("kunde").toString().toStdString();
    EXPECT_TRUE(seen.value("reisekort").isNull()) << seen.value("reisekort").toString().toStdString();
    EXPECT_EQ(seen.value("wa_uid").toString(), QStringLiteral("Ab3dE9"));

    bridge.setMostRecentlyLoadedWebView(&first);
    bridge.flushExecutor();
    EXPECT_FALSE(bridge.hasClearOwed());
    EXPECT_FALSE(platform::UserDefaults(defaultsFile()).stringForKey(QStringLiteral("pageStorageClearingOwed")))
        << "a clearing made stays noted";
}

// A sign-out whose page goes (its cell) before the clearing has run in it: the origin's storage still
// holds the customer, and the next card page empties it before its own script reads it.
TEST_F(PageDataBridge, ASignOutsClearingWhosePageGoesFirstIsMadeByTheNextPage)
{
    signedInCustomerInStorage();
    auto *going = new platform::web::WebView;
    ASSERT_TRUE(seenAtLoad(*going, "velkommen").contains("wa_uid")) << "the card page did not load";
    bridge.setMostRecentlyLoadedWebView(going);
    bool done = false;
    bridge.clearCustomerData(QStringLiteral("Ab3dE9"), [&] { done = true; });
    delete going;
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_TRUE(bridge.hasClearOwed()) << "the clearing was lost with its page";

    const QVariantMap seen = seenAtLoad(view, "reisekort");
    ASSERT_TRUE(seen.contains("wa_uid")) << "the card page did not load";
    EXPECT_TRUE(seen.value("kunde").isNull()) << seen.value("kunde").toString().toStdString();
    EXPECT_TRUE(seen.value("reisekort").isNull()) << seen.value("reisekort").toString().toStdString();
}

// The app's screens at a session's end, noting the alerts they are asked to show.
struct AlertNotingPresenter : DeckLaunchPresenter {
    void popToRoot(bool) override { ++pops; }
    void showAlert(const QString &title, const std::optional<QString> &, const QString &) override { alerts << title; }
    void dismissFrameworkScreens(std::function<void()> done) override { done(); }
    void resetFrameworkDatabase() override {}
    int pops = 0;
    QStringList alerts;
};

// A sign-out while the page the bridge writes in is busy (its own synchronous request waits for an
// answer the back end holds): "Du er nå logget ut" comes once that page has emptied the storage,
// never while the pages still hold the customer.
TEST_F(PageDataBridge, TheSignOutsAlertWaitsUntilThePageHasEmptiedTheStorage)
{
    const CustomerDataStores::Installation pageStorage = JavascriptExecutor::installSignOutClearing();
    const auto presenter = std::make_shared<AlertNotingPresenter>();
    SessionEndAlerts alerts;
    alerts.setPresenter(presenter);
    alerts.observe();
    bridge.setMostRecentlyLoadedWebView(&view);
    bool written = false;
    bridge.writeKundeToLocalStorage(UserModel(QStringLiteral("1000234567"), QStringLiteral("1;3")), [&] { written = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return written; }, 5000));

    const QString busyPath = QStringLiteral("/_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/velkommen/index.html");
    sessiontest::Backend &backend = sessiontest::Backend::shared();
    ASSERT_TRUE(backend.holdAnswers(busyPath));
    auto letGo = qScopeGuard([&] { backend.letAnswersGo(busyPath); });
    const int before = int(backend.requestsTo(busyPath).size());
    view.evaluateJavaScript(QStringLiteral("(function () { var r = new XMLHttpRequest(); r.open('GET', '%1', false);"
                                           " r.send(); return true; }())")
                                .arg(busyPath));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        int arrived = 0;
        for (const QJsonValue &request : backend.arrivedRequests())
            arrived += request.toObject().value("path").toString() == busyPath ? 1 : 0;
        return arrived > before;
    }, 10000));

    std::thread([] { platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::LOGOUT_EVENT)); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->pops == 1; }, 5000));
    // A turn of the main queue after the screens' reset: an alert queued with it has come by then.
    bool turned = false;
    platform::MainQueue::async([&] { turned = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }, 5000));
    EXPECT_TRUE(presenter->alerts.isEmpty()) << "told of the sign-out while the page still held the customer: "
                                             << presenter->alerts.join(", ").toStdString();

    ASSERT_TRUE(backend.letAnswersGo(busyPath));
    letGo.dismiss();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !presenter->alerts.isEmpty(); }, 10000));
    EXPECT_EQ(presenter->alerts.join(", "), QString::fromUtf8("Du er nå logget ut"));
    EXPECT_TRUE(item("kunde").isNull());
    EXPECT_EQ(item("wa_uid").toString(), UniqueIdentifier::sharedInstance().get());
}

TEST_F(PageDataBridge, AViewThatGoesWithWritesPendingIsLeftAlone)
{
    auto *going = new platform::web::WebView;
    Loads goingLoads;
    going->setDelegate(&goingLoads);
    going->loadRequest(view.url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return goingLoads.finished > 0; }, 30000));
    bridge.setMostRecentlyLoadedWebView(going);
    for (int i = 0; i < 5; ++i)
        going->evaluateJavaScript(QStringLiteral("localStorage.setItem('n', '%1')").arg(i));
    bridge.writeLocationToLocalStorage(QStringLiteral("Norway"));
    going->setDelegate(nullptr);
    delete going;
    EXPECT_EQ(bridge.mostRecentlyLoadedWebView(), nullptr);
    // The task queued for the view that went runs and writes nothing.
    bool marker = false;
    platform::MainQueue::async([&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, 5000));
    EXPECT_FALSE(bridge.hasPendingCountry());
}

} // namespace pagedatabridgetest
