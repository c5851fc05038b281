// The app's window on a real X display, without a window manager and with one (openbox), its pages
// drawn as the app draws them (through Qt Quick's own scene graph, not the software one the other
// tests use), while a signed-in customer's deck cannot be fetched: the stand-in ("Du er logget inn",
// "Logg ut") in the carousel's place. The stand-in comes and goes inside the one window (the display
// keeps the window it has, where it has it), "Du er nå logget ut" after its "Logg ut" is one window
// on top of the app's that Return closes, and after each swap the card in front has the keys: Right
// turns the carousel at the first press. Screenshots of the display go to screenshots/ in this
// folder of the build.
#include "DeckTestSupport.h"
#include "DisplayTestSupport.h"
#include "HttpsFetch.h"
#include "LateTrafficCheck.h"
#include "SandboxProcess.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cards/CardStore.h>
#include <app/deck/CardCollectionLoginCell.h>
#include <app/deck/CardCollectionWebViewCell.h>
#include <app/deck/CardTransition.h>
#include <app/deck/DeckLaunchPresenter.h>
#include <app/deck/JavascriptExecutor.h>
#include <app/deck/SignedInWithoutCardsView.h>
#include <app/launch/SessionEndAlerts.h>
#include <app/session/TokenStore.h>
#include <app/shell/NotificationNames.h>
#include <app/window/MainWindow.h>

#include <platform/net/CookieStore.h>
#include <platform/notifications/NotificationCenter.h>
#include <platform/ui/Button.h>
#include <platform/ui/CollectionView.h>

#include <QApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <thread>

using namespace svk;
using sessiontest::Backend;

namespace standinondisplaytest {

using namespace displaytest;

const bool webEngine = sessiontest::registerWebEngineEnvironment();

// The session's end alerts, heard from the start of the program as the app's launch has them heard:
// before the card store is made and listens to the same notifications. Each test's window is their
// presenter while it lasts.
class SessionEnds : public ::testing::Environment {
public:
    void SetUp() override
    {
        s_alerts = std::make_unique<SessionEndAlerts>();
        s_alerts->observe();
    }
    void TearDown() override { s_alerts.reset(); }
    static SessionEndAlerts &alerts() { return *s_alerts; }

private:
    static inline std::unique_ptr<SessionEndAlerts> s_alerts;
};
const auto *const sessionEnds = ::testing::AddGlobalTestEnvironment(new SessionEnds);
const QString deckPath = QStringLiteral("/system/applikasjoner/mobilapp-tarnvik/kortstokk");
const QString loggedOut = QString::fromUtf8(SessionEndAlerts::LOGGED_OUT_TITLE);

void control(const QString &route)
{
    testsupport::httpsFetch(Backend::shared().baseUrl() + route, testsupport::SandboxProcess::caFile(), "GET", {},
                            "application/json");
}

int decksAnsweredWith(int status)
{
    int count = 0;
    for (const QJsonValue &request : Backend::shared().requestsTo(deckPath))
        count += request.toObject().value("status").toInt() == status ? 1 : 0;
    return count;
}

// How many times the toolkit gave `window` a new native window (each one a window of its own on the
// display, which the display shows where a window manager puts a new one).
class NativeWindowsMade : public QObject {
public:
    explicit NativeWindowsMade(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    ~NativeWindowsMade() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    int count() const { return m_count; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_count += event->type() == QEvent::WinIdChange ? 1 : 0;
        return false;
    }

private:
    QPointer<QWidget> m_window;
    int m_count = 0;
};

// The message boxes saying `title` that have shown, each once however often it shows.
class BoxesShown : public QObject {
public:
    explicit BoxesShown(QString title) : m_title(std::move(title)) { qApp->installEventFilter(this); }
    ~BoxesShown() override { qApp->removeEventFilter(this); }
    int count() const { return int(m_boxes.size()); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (event->type() == QEvent::Show && box && box->text() == m_title)
            m_boxes.insert(box);
        return false;
    }

private:
    QString m_title;
    std::set<QObject *> m_boxes;
};

// Where `view` is, when it is anywhere but in its parent's whole place; empty when it is there. Read
// right after the pass of the event loop in which the view came, it is where the display draws it
// and where a click aimed at it goes.
QString offItsPlace(const QWidget *view)
{
    const QWidget *parent = view->parentWidget();
    if (!parent || view->geometry() == parent->rect())
        return {};
    return QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
        .arg(view->objectName())
        .arg(view->x())
        .arg(view->y())
        .arg(view->width())
        .arg(view->height())
        .arg(parent->width())
        .arg(parent->height());
}

// The app's window with its navigation, the carousel at the root, the launch's presenter on it and
// the session's end alerts shown through it, as the app puts them together; on screen with the keys.
struct CustomersWindow {
    CustomersWindow()
        : presenter(std::make_shared<DeckLaunchPresenter>())
    {
        auto root = std::make_unique<CardCollectionViewController>();
        carousel = root.get();
        carousel->setLaunchPresenter(presenter);
        auto stack = std::make_unique<platform::NavigationController>(std::move(root));
        CardTransition::install(stack.get());
        presenter->setNavigationController(stack.get());
        SessionEnds::alerts().setPresenter(presenter);
        window.setRootViewController(std::move(stack));
        window.show();
        window.activateWindow();
    }
    bool ready()
    {
        return QTest::qWaitFor([&] { return shownAt(&window).has_value() && keyWindow() == &window && window.isActiveWindow(); },
                               kWaitMs)
               && windowManagerDone();
    }
    platform::CollectionView *cards() const { return carousel->cardCollectionView(); }
    platform::CollectionViewCell *cell(int row) const { return cards()->cellForItem(platform::IndexPath::forItem(row)); }
    // The stand-in, while it shows in the carousel's place.
    SignedInWithoutCardsView *standIn() const
    {
        SignedInWithoutCardsView *view = carousel->signedInWithoutCardsView();
        return view && view->isVisible() && !cards()->isVisible() ? view : nullptr;
    }
    // The system name of the card the carousel shows second, the first after the login card.
    QString secondCard() const
    {
        auto *card = qobject_cast<CardCollectionWebViewCell *>(cell(1));
        return card && card->card() && cards()->isVisible() ? card->card()->systemName() : QString();
    }
    // The card the carousel stands on once no turn runs, or -1 while it stands between two.
    int inFront() const
    {
        if (!QTest::qWaitFor([&] { return !cards()->isScrollAnimating(); }, kWaitMs))
            return -1;
        const int page = cards()->currentPage();
        const platform::CollectionViewCell *front = cell(page);
        return front && std::abs(front->x() - CardCollectionViewController::PAGE_WIDTH_OFFSET / 2) <= 1 ? page : -1;
    }
    // Waits until the card in front shows its page, drawn (no cover over it).
    bool pageInFrontDrawn() const
    {
        return decktest::waitUntil(
            [&] {
                auto *front = qobject_cast<CardCollectionViewCell *>(cell(cards()->currentPage()));
                return front && !cards()->isScrollAnimating() && !front->coversPage();
            },
            30000);
    }
    // The card whose page or face has the app's keys, or -1.
    int withTheKeys() const
    {
        QWidget *focused = QApplication::focusWidget();
        for (int row = 0; focused && row < cards()->numberOfItemsInSection(0); ++row) {
            platform::CollectionViewCell *at = cell(row);
            if (at && (focused == at || at->isAncestorOf(focused)))
                return row;
        }
        return -1;
    }

    std::shared_ptr<DeckLaunchPresenter> presenter;
    MainWindow window;
    CardCollectionViewController *carousel = nullptr;
};

class StandInOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
        ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
        CardCollectionLoginCell::setNetworkTest([] { return true; });
        // A deck fetch that failed goes again soon.
        CardStore::sharedInstance().cardStoreFactory().setRetryWait([](double) { return 0.2; });
    }
    void TearDown() override
    {
        signedOutByTheBackEnd();
        EXPECT_TRUE(sessiontest::owedRemovalsEnded());
        app.reset();
        control("/__sandbox/kortstokk?reset=1");
        CardCollectionLoginCell::setNetworkTest({});
        CardStore::sharedInstance().cardStoreFactory().setRetryWait({});
        EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
        JavascriptExecutor::sharedInstance().reset();
    }
    // The back end ends a session the test left, web session and all, and an answer says so (on a
    // reply's thread): the next start is signed out, and "Du er nå logget ut" has opened over this
    // window (not over the next one, which would hold it back from the customer's click).
    void signedOutByTheBackEnd() const
    {
        if (!TokenStore::getToken())
            return;
        platform::CookieStore::shared().deleteAllCookies();
        std::thread([] { platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_INVALIDATED)); })
            .join();
        EXPECT_TRUE(decktest::waitUntil(
            [&] {
                return !TokenStore::getToken() && !CardStore::sharedInstance().awaitsSignedInDeck()
                       && (!app || shownQuestion(loggedOut));
            },
            20000));
        EXPECT_TRUE(sessiontest::owedRemovalsEnded());
        EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    }
    // Signed in while the back end cannot give his deck (503): the sign-in's token is stored, and a
    // fetch of his deck has failed.
    static void signInWhileTheDeckFails()
    {
        control("/__sandbox/kortstokk?deck=error503");
        const int failed = decksAnsweredWith(503);
        ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("karusell-token")));
        Backend::shared().signInOnTheWeb();
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_CREATED));
        ASSERT_TRUE(decktest::waitUntil(
            [&] { return decksAnsweredWith(503) > failed && CardStore::sharedInstance().signedInDeckFetchFailed(); }, 20000))
            << "the deck never failed";
    }
    // The app's window opens, on screen with the keys; the test notes where the display shows it.
    void openTheWindow()
    {
        app = std::make_unique<CustomersWindow>();
        ASSERT_TRUE(app->ready());
        placed = framedAt(&app->window);
        id = app->window.winId();
        made = std::make_unique<NativeWindowsMade>(&app->window);
    }
    void waitForTheStandIn() const
    {
        ASSERT_TRUE(decktest::waitUntil([&] { return app->standIn() != nullptr; }, 20000)) << "no stand-in";
        EXPECT_EQ(offItsPlace(app->standIn()), QString()) << "the stand-in came beside the carousel's place";
    }
    // A signed-in customer whose deck the back end cannot give starts the app: his window shows the
    // stand-in from its first frame, before any page is made.
    void signedInStartWhileTheDeckFails()
    {
        Backend::shared().startClean();
        JavascriptExecutor::sharedInstance().reset();
        signInWhileTheDeckFails();
        if (HasFatalFailure())
            return;
        openTheWindow();
        if (HasFatalFailure())
            return;
        waitForTheStandIn();
    }
    // A signed-out customer starts the app, clicks into the login card's page and signs in while the
    // back end cannot give his deck: the stand-in takes the carousel's place, with the keys on its
    // "Logg ut".
    void signInOnTheLoginCardWhileTheDeckFails()
    {
        Backend::shared().startClean();
        JavascriptExecutor::sharedInstance().reset();
        openTheWindow();
        if (HasFatalFailure())
            return;
        auto *login = qobject_cast<CardCollectionLoginCell *>(app->cell(0));
        ASSERT_TRUE(login);
        ASSERT_TRUE(decktest::waitUntil([&] { return app->inFront() == 0 && !login->webView()->isLoading(); }, 30000));
        ASSERT_TRUE(clickedOnByTheCustomer(login->webView()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->withTheKeys() == 0; }, kWaitMs)) << "the click left the keys off the login card";
        signInWhileTheDeckFails();
        if (HasFatalFailure())
            return;
        waitForTheStandIn();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(QApplication::focusWidget(), app->standIn()->signOutButton()) << "\"Logg ut\" has not the keys";
        expectTheOneWindow("the stand-in came");
    }
    // The display shows the app's window as the one it showed at the start, where it showed it.
    void expectTheOneWindow(const char *after) const
    {
        EXPECT_EQ(made->count(), 0) << "a new native window was made for the app's window after " << after;
        EXPECT_EQ(app->window.winId(), id) << "after " << after;
        EXPECT_EQ(framedAt(&app->window), placed) << "the window moved after " << after;
        EXPECT_TRUE(shownAt(&app->window).has_value()) << "the window is not on screen after " << after;
    }
    // Right, once: the carousel turns from the card in front to the next.
    void expectRightTurnsAtTheFirstPress(const char *after) const
    {
        const int front = app->inFront();
        ASSERT_GE(front, 0) << "the carousel stands off its card after " << after;
        EXPECT_EQ(app->withTheKeys(), front) << "the card in front has not the keys after " << after << "; "
                                             << qPrintable(whereTheKeysAre());
        keyPressedByTheCustomer(Qt::Key_Right);
        EXPECT_EQ(app->inFront(), front + 1) << "the first Right after " << after << " did not turn the carousel";
    }

    std::unique_ptr<CustomersWindow> app;
    std::optional<QRect> placed;
    WId id = 0;
    std::unique_ptr<NativeWindowsMade> made;
};

// The back end heals: his cards take the stand-in's place in the same window, where it was, and
// the card in front (the first after the login card) has the keys; after a signed-in start that
// showed the stand-in from its first frame, and after a sign-in on the login card.
TEST_F(StandInOnDisplay, HisCardsTakeTheStandInsPlaceInTheOneWindowWithTheKeys)
{
    struct Case {
        const char *name;
        std::function<void()> toTheStandIn;
    };
    const Case cases[] = {
        {"a signed-in start", [this] { signedInStartWhileTheDeckFails(); }},
        {"a sign-in on the login card", [this] { signInOnTheLoginCardWhileTheDeckFails(); }},
    };
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        for (const Case &after : cases) {
            SCOPED_TRACE(after.name);
            after.toTheStandIn();
            if (HasFatalFailure())
                return;
            const QString name = QString::fromLatin1(desktopOf.name) + u'-' + QString::fromLatin1(after.name).replace(u' ', u'-');
            saveDisplay(&app->window, name + QStringLiteral("-stand-in"));
            control("/__sandbox/kortstokk?reset=1");
            ASSERT_TRUE(decktest::waitUntil([&] { return app->secondCard() == QStringLiteral("oversikt"); }, 30000))
                << "no signed-in deck";
            EXPECT_EQ(offItsPlace(app->cards()), QString()) << "his cards came beside the stand-in's place";
            EXPECT_FALSE(app->standIn());
            ASSERT_TRUE(windowManagerDone());
            expectTheOneWindow("the stand-in went");
            EXPECT_EQ(app->inFront(), 1);
            expectRightTurnsAtTheFirstPress("the stand-in went");
            EXPECT_TRUE(app->pageInFrontDrawn()) << "the card in front shows no page";
            saveDisplay(&app->window, name + QStringLiteral("-his-cards-after-the-stand-in"));
            signedOutByTheBackEnd();
            app.reset();
        }
    }
}

// "Logg ut" on the stand-in, by the mouse and by Tab and Return: the signed-out deck in the same
// window, "Du er nå logget ut" once, on top of it with the keys, closed by Return; then the card in
// front has the keys.
TEST_F(StandInOnDisplay, ItsLoggUtKeepsTheOneWindowAndItsAlertOnTop)
{
    struct Case {
        const char *name;
        std::function<void(platform::Button *)> signOut;
    };
    const Case cases[] = {
        {"by the mouse", [](platform::Button *button) { ASSERT_TRUE(clickedOnByTheCustomer(button)); }},
        {"by Tab and Return",
         [](platform::Button *button) {
             for (int press = 0; press < 6 && QApplication::focusWidget() != button; ++press)
                 keyPressedByTheCustomer(Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), button) << "Tab never reached \"Logg ut\"";
             keyPressedByTheCustomer(Qt::Key_Return);
         }},
    };
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        for (const Case &way : cases) {
            SCOPED_TRACE(way.name);
            signedInStartWhileTheDeckFails();
            if (HasFatalFailure())
                return;
            BoxesShown boxes(loggedOut);
            auto *button = app->standIn()->findChild<platform::Button *>(QLatin1String(SignedInWithoutCardsView::SIGN_OUT_BUTTON));
            ASSERT_TRUE(button);
            way.signOut(button);
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(decktest::waitUntil([&] { return app->secondCard() == QStringLiteral("velkommen") && shownQuestion(loggedOut); },
                                            30000))
                << "no signed-out deck with its alert: signed in " << TokenStore::getToken().has_value() << ", stand-in "
                << (app->standIn() != nullptr) << ", second card \"" << qPrintable(app->secondCard()) << "\", alert "
                << (shownQuestion(loggedOut) != nullptr) << ", shown " << boxes.count();
            const QPointer<QMessageBox> alert = shownQuestion(loggedOut);
            ASSERT_TRUE(QTest::qWaitFor([&] { return alert && shownAt(alert) && (!windowManagerRuns() || managed(alert)); }, kWaitMs));
            ASSERT_TRUE(windowManagerDone());
            expectTheOneWindow("\"Logg ut\"");
            EXPECT_EQ(boxes.count(), 1) << "\"" << qPrintable(loggedOut) << "\" shown more than once";
            EXPECT_TRUE(stackedFromTheBottomUp({&app->window, alert}));
            EXPECT_EQ(windowAt(shownAt(alert)->center(), appWindows()), alert) << "the alert is not on top";
            EXPECT_TRUE(QTest::qWaitFor([&] { return keyWindow() == alert; }, kWaitMs)) << qPrintable(whereTheKeysAre());
            EXPECT_TRUE(app->pageInFrontDrawn()) << "the card in front shows no page";
            saveDisplay(alert, QString::fromLatin1(desktopOf.name) + QStringLiteral("-logged-out-alert-after-the-stand-in-")
                                   + QString::fromLatin1(way.name).replace(u' ', u'-'),
                        &app->window);
            keyPressedByTheCustomer(Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !alert; }, kWaitMs)) << "Return did not close the alert";
            EXPECT_TRUE(QTest::qWaitFor([&] { return keyWindow() == &app->window && app->window.isActiveWindow(); }, kWaitMs))
                << qPrintable(whereTheKeysAre());
            EXPECT_EQ(boxes.count(), 1);
            expectRightTurnsAtTheFirstPress("\"Logg ut\"");
            EXPECT_TRUE(sessiontest::owedRemovalsEnded());
            EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
            app.reset();
        }
    }
}

} // namespace standinondisplaytest
