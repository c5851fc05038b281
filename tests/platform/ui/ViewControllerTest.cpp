/*
 * Runs screens through pushes, pops, presentations and dismissals and compares the logged
 * lifecycle calls with the expected order. Most tests build a Screens, show its window, clear the
 * log and then make one move, so the log holds that move's calls alone. Calls made at the start of
 * an animated move are checked straight away; those at its end are waited for, because they need
 * the event loop. Moves without animation are checked without waiting. The last test builds
 * screens from storyboards and needs no window.
 */
#include "UiTestSupport.h"

#include <platform/ui/Animation.h>
#include <platform/ui/BarButtonItem.h>
#include <platform/ui/NavigationBar.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/NavigationItem.h>
#include <platform/ui/Storyboard.h>
#include <platform/ui/Window.h>

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::NavigationController;
using platform::ViewController;
using uitest::RecordingViewController;

namespace {

// A window with a navigation controller whose root is screen "A". The window owns the controllers,
// and the pointers kept here only observe them.
struct Screens {
    // Declared before the window so that it is destroyed after it: the screens the window owns
    // write here through a bare pointer.
    QStringList log;
    platform::Window window;
    NavigationController *navigation = nullptr;
    QPointer<ViewController> root;

    Screens()
    {
        auto first = std::make_unique<RecordingViewController>(QStringLiteral("A"), &log);
        // Taken before the unique_ptr is moved on, since it is empty afterwards.
        root = first.get();
        auto stack = std::make_unique<NavigationController>(std::move(first));
        navigation = stack.get();
        window.setRootViewController(std::move(stack));
    }
    bool show()
    {
        window.show();
        // Gives false if the window is not exposed in time, so callers assert on it before they
        // check anything that needs a shown window.
        return QTest::qWaitForWindowExposed(&window);
    }
    std::unique_ptr<RecordingViewController> make(const QString &name)
    {
        return std::make_unique<RecordingViewController>(name, &log);
    }
    QString barTitle() { return navigation->navigationBar()->title(); }
    QPushButton *back() { return navigation->navigationBar()->findChild<QPushButton *>(QStringLiteral("navigationBackButton")); }
};

} // namespace

TEST(ViewController, LoadsOnceOnFirstAccessAndAppearsWithTheWindow)
{
    Screens screens;
    EXPECT_TRUE(screens.log.isEmpty()) << "nothing loads before the window shows";
    ASSERT_TRUE(screens.show());
    // Comparing the whole list checks the order and also that nothing was called twice.
    EXPECT_EQ(screens.log, QStringList({"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}));
    // Asking for the view is what loads it, so two more requests show that loading happens once.
    screens.root->view();
    screens.root->view();
    EXPECT_EQ(screens.log.count(QStringLiteral("A.viewDidLoad")), 1);
    EXPECT_EQ(screens.window.size(), QSize(390, 844));

    screens.log.clear();
    screens.window.hide();
    // Hiding the window makes both calls before hide() returns, so there is nothing to wait for.
    EXPECT_EQ(screens.log, QStringList({"A.viewWillDisappear", "A.viewDidDisappear"}));
}

TEST(ViewController, PushAndPopCallTheLifecycleInThePlatformsOrder)
{
    Screens screens;
    ASSERT_TRUE(screens.show());
    screens.log.clear();

    auto second = screens.make(QStringLiteral("B"));
    // Watches the screen without owning it, so the end of the test can see when the navigation
    // controller has let it go.
    QPointer<ViewController> b = second.get();
    screens.navigation->pushViewController(std::move(second), true);
    // These three calls come before pushViewController returns: the new screen loads, the old one
    // is told it will go, then the new one that it will come.
    EXPECT_EQ(screens.log, QStringList({"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear"}));
    // The three calls above plus the two that close the transition make five.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screens.log.size() == 5; }, 5000)) << screens.log.join(' ').toStdString();
    EXPECT_EQ(screens.log.mid(3), QStringList({"A.viewDidDisappear", "B.viewDidAppear"}));
    EXPECT_EQ(b->navigationController(), screens.navigation);
    EXPECT_EQ(screens.navigation->topViewController(), b);
    EXPECT_EQ(screens.barTitle(), "B");
    ASSERT_TRUE(screens.back()->isVisible());
    EXPECT_EQ(screens.back()->text(), QStringLiteral("‹ A"));

    // The bar's back button pops, animated.
    screens.log.clear();
    QTest::mouseClick(screens.back(), Qt::LeftButton);
    // The list starts with the disappearing screen and has no load, as A kept its view while B
    // covered it.
    EXPECT_EQ(screens.log, QStringList({"B.viewWillDisappear", "A.viewWillAppear"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screens.log.size() == 4; }, 5000));
    EXPECT_EQ(screens.log.mid(2), QStringList({"B.viewDidDisappear", "A.viewDidAppear"}));
    EXPECT_EQ(screens.barTitle(), "A");
    EXPECT_FALSE(screens.back()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.isNull(); }, 5000)) << "a popped screen is deleted after its transition";
}

TEST(ViewController, PushDuringATransitionFinishesItFirstAndPopToRootSkipsTheMiddle)
{
    Screens screens;
    ASSERT_TRUE(screens.show());
    screens.log.clear();
    screens.navigation->pushViewController(screens.make(QStringLiteral("B")), true);
    screens.navigation->pushViewController(screens.make(QStringLiteral("C")), false);
    // No event loop runs between the two pushes, so all ten entries come from the calls
    // themselves. The first five are B's animated push, brought to its end by the second push; the
    // other five are C's own.
    EXPECT_EQ(screens.log, QStringList({"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear",
                                        "B.viewDidAppear", "C.viewDidLoad", "B.viewWillDisappear", "C.viewWillAppear",
                                        "B.viewDidDisappear", "C.viewDidAppear"}));
    EXPECT_EQ(screens.navigation->viewControllers().size(), 3u);
    EXPECT_EQ(screens.back()->text(), QStringLiteral("‹ B"));

    screens.log.clear();
    screens.navigation->popToRootViewController(false);
    // B gets no call at all: it was covered by C before the pop and never came back on screen.
    EXPECT_EQ(screens.log, QStringList({"C.viewWillDisappear", "A.viewWillAppear", "C.viewDidDisappear", "A.viewDidAppear"}));
    EXPECT_EQ(screens.navigation->viewControllers().size(), 1u);
    EXPECT_EQ(screens.navigation->popViewController(true), nullptr) << "the root is never popped";
}

TEST(ViewController, PresentsAndDismissesANavigationControllerOverTheWindow)
{
    Screens screens;
    ASSERT_TRUE(screens.show());
    screens.log.clear();

    auto modalRoot = screens.make(QStringLiteral("M"));
    QPointer<ViewController> modal = modalRoot.get();
    auto modalStack = std::make_unique<NavigationController>(std::move(modalRoot));
    QPointer<ViewController> stack = modalStack.get();
    bool presented = false;
    screens.root->present(std::move(modalStack), true, [&] { presented = true; });
    // The presented navigation controller logs nothing itself. It passes its lifecycle on to its
    // root screen, so the entries are M's.
    EXPECT_EQ(screens.log, QStringList({"M.viewDidLoad", "A.viewWillDisappear", "M.viewWillAppear"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presented; }, 5000));
    // The closing calls come the other way round from a push: the presented screen has appeared
    // before the one behind is told it disappeared.
    EXPECT_EQ(screens.log.mid(3), QStringList({"M.viewDidAppear", "A.viewDidDisappear"}));
    // The outermost container presents; its children see the same links.
    EXPECT_EQ(screens.navigation->presentedViewController(), stack);
    EXPECT_EQ(screens.root->presentedViewController(), stack);
    EXPECT_EQ(modal->presentingViewController(), screens.navigation);
    EXPECT_EQ(screens.window.topViewController(), stack);
    EXPECT_EQ(stack->view()->geometry(), screens.window.rect());
    EXPECT_EQ(stack->view()->parentWidget(), &screens.window);

    // A second presentation from the same screen is refused (logged), as on the platform.
    screens.root->present(screens.make(QStringLiteral("X")), false);
    EXPECT_EQ(screens.root->presentedViewController(), stack);

    // The modal screen dismisses itself; the completion runs once it is gone.
    screens.log.clear();
    bool dismissed = false;
    // Called on the screen inside the presented stack, yet it takes the whole stack away, as the
    // links above lead out to the container.
    modal->dismiss(true, [&] { dismissed = true; });
    EXPECT_EQ(screens.log, QStringList({"M.viewWillDisappear", "A.viewWillAppear"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed; }, 5000));
    // Here the leaving screen comes first again, unlike when it was presented.
    EXPECT_EQ(screens.log.mid(2), QStringList({"M.viewDidDisappear", "A.viewDidAppear"}));
    EXPECT_EQ(screens.navigation->presentedViewController(), nullptr);
    // Deletion is waited for by itself, because the completion does not promise that the objects
    // are already gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.isNull() && modal.isNull(); }, 5000));
    EXPECT_TRUE(screens.root->view()->isVisible());
}

TEST(ViewController, OverTheFullScreenThePresenterStaysOnScreenBehindThePresentedOne)
{
    Screens screens;
    ASSERT_TRUE(screens.show());
    screens.log.clear();

    auto modalRoot = screens.make(QStringLiteral("M"));
    QPointer<ViewController> modal = modalRoot.get();
    auto modalStack = std::make_unique<NavigationController>(std::move(modalRoot));
    // Set on the container and not on M, as the container is the one being presented.
    modalStack->setModalPresentationStyle(ViewController::ModalPresentationStyle::OverFullScreen);
    QPointer<ViewController> stack = modalStack.get();
    bool presented = false;
    screens.root->present(std::move(modalStack), true, [&] { presented = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return presented; }, 5000));
    // The presenter neither disappears nor leaves the window; the presented container draws no
    // background, so the presenter shows wherever the presented screen leaves it.
    EXPECT_EQ(screens.log, QStringList({"M.viewDidLoad", "M.viewWillAppear", "M.viewDidAppear"}));
    // Being appeared is a state the screen keeps, so this holds without any entry for A in the
    // log.
    EXPECT_TRUE(screens.root->isAppeared());
    EXPECT_TRUE(screens.navigation->view()->isVisible());
    EXPECT_FALSE(stack->view()->autoFillBackground());
    EXPECT_EQ(screens.window.topViewController(), stack);

    screens.log.clear();
    bool dismissed = false;
    modal->dismiss(true, [&] { dismissed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed; }, 5000));
    // A was never told it disappeared, so it is not told that it appears again either.
    EXPECT_EQ(screens.log, QStringList({"M.viewWillDisappear", "M.viewDidDisappear"}));
    EXPECT_TRUE(screens.root->isAppeared());
    EXPECT_EQ(screens.navigation->presentedViewController(), nullptr);
}

// A screen presented over another keeps the keys to itself, whether the one behind it leaves the
// window or stays on screen: the control behind that had them lets them go as it comes, Tab and
// Backtab go round the presented screen alone (as it slides up and once it is up), and a control
// behind that takes them otherwise (its screen focuses it) does not keep them, so Space presses
// nothing behind. As its dismissal begins the control behind has them back.
TEST(ViewController, APresentedScreenKeepsTheKeysAndTheOneBehindHasThemBackWhenItGoes)
{
    // Each style gets a fresh window and fresh screens, so no focus or log entry carries over from
    // the first round to the second.
    for (const auto style : {ViewController::ModalPresentationStyle::FullScreen, ViewController::ModalPresentationStyle::OverFullScreen}) {
        SCOPED_TRACE(style == ViewController::ModalPresentationStyle::FullScreen ? "full screen" : "over the full screen");
        Screens screens;
        ASSERT_TRUE(screens.show());
        screens.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screens.window));
        // Sent to the window's handle and not to a widget, so Qt routes the key by focus as it
        // does for real input. The answer is the widget that has the focus afterwards.
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(screens.window.windowHandle(), key);
            return screens.window.focusWidget();
        };
        auto *behind = new QPushButton(QStringLiteral("behind"), screens.root->view());
        behind->show();
        QSignalSpy pressedBehind(behind, &QPushButton::clicked);
        // How many stops come before the button depends on the bar and the screen, so Tab is
        // pressed until it gets there, five times at most. The assertion below catches a miss.
        for (int tab = 0; tab < 5 && screens.window.focusWidget() != behind; ++tab)
            press(Qt::Key_Tab);
        ASSERT_EQ(screens.window.focusWidget(), behind);

        auto made = screens.make(QStringLiteral("M"));
        made->setModalPresentationStyle(style);
        QPointer<ViewController> modal = made.get();
        // Loads the view before it is presented, so the two buttons are in place when the keys
        // start going round.
        QWidget *view = made->view();
        auto *layout = new QVBoxLayout(view);
        QPushButton *first = new QPushButton(QStringLiteral("first"));
        QPushButton *second = new QPushButton(QStringLiteral("second"));
        layout->addWidget(first);
        layout->addWidget(second);
        bool presented = false;
        screens.root->present(std::move(made), true, [&] { presented = true; });
        // Checked right after the call, with the animation barely begun: the window itself holds
        // the focus, so no control behind can react to a key.
        EXPECT_EQ(screens.window.focusWidget(), &screens.window) << "the keys stayed behind";

        const auto roundThePresentedScreen = [&] {
            QSet<QWidget *> reached;
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
                // Four presses in each direction go round two buttons twice, enough to show a key
                // that escapes at either end.
                for (int stop = 0; stop < 4; ++stop) {
                    QWidget *focused = press(key);
                    EXPECT_TRUE(view->isAncestorOf(focused)) << "the keys went to " << (focused ? qPrintable(focused->objectName() + u' ' + focused->property("text").toString()) : "nothing");
                    reached.insert(focused);
                }
            }
            // Both buttons have to be reached and nothing else: an extra widget or a missed one
            // makes the sets differ.
            return reached == QSet<QWidget *>{first, second};
        };
        EXPECT_TRUE(roundThePresentedScreen()) << "as it slides up";
        ASSERT_TRUE(QTest::qWaitFor([&] { return presented; }, 5000));
        EXPECT_TRUE(roundThePresentedScreen()) << "once it is up";

        // Takes the focus from code, as a screen behind might do, without any key being pressed.
        behind->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(screens.window.focusWidget(), &screens.window) << "a control behind kept the keys";
        // Space clicks a focused button, so a click counted here would mean that the button behind
        // still had the keys.
        press(Qt::Key_Space);
        EXPECT_EQ(pressedBehind.count(), 0);

        bool dismissed = false;
        modal->dismiss(true, [&] { dismissed = true; });
        // No waiting here: the focus is back as soon as dismiss() returns, while the screen is
        // still sliding away.
        EXPECT_EQ(screens.window.focusWidget(), behind) << "the keys did not come back";
        ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed; }, 5000));
        EXPECT_EQ(press(Qt::Key_Space), behind);
        // One click in the whole round: the earlier Space did not count, and this one did.
        EXPECT_EQ(pressedBehind.count(), 1);
    }
}

TEST(ViewController, DismissingTheLowerOfTwoModalsTakesBothAway)
{
    Screens screens;
    ASSERT_TRUE(screens.show());
    auto first = screens.make(QStringLiteral("M1"));
    QPointer<ViewController> m1 = first.get();
    screens.root->present(std::move(first), false);
    auto second = screens.make(QStringLiteral("M2"));
    QPointer<ViewController> m2 = second.get();
    // Presented from M1 and not from the root, which already presents M1; the two modals form a
    // chain.
    m1->present(std::move(second), false);
    EXPECT_EQ(screens.window.topViewController(), m2);

    screens.log.clear();
    bool done = false;
    // Asked of the screen at the bottom of the chain, so M1 goes and takes M2, which it presents,
    // along.
    screens.root->dismiss(false, [&] { done = true; });
    // Without animation the completion has run by the time dismiss() returns.
    EXPECT_TRUE(done);
    // Looks for one entry instead of comparing the list, so the order in which the two modals
    // leave is not fixed here beyond A appearing last.
    EXPECT_TRUE(screens.log.contains("M2.viewDidDisappear"));
    EXPECT_EQ(screens.log.last(), "A.viewDidAppear");
    EXPECT_EQ(screens.window.topViewController(), screens.navigation);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m1.isNull() && m2.isNull(); }, 5000));

    // Nothing to dismiss: the completion runs at once.
    bool nothing = false;
    screens.root->dismiss(true, [&] { nothing = true; });
    EXPECT_TRUE(nothing);
}

TEST(ViewController, BarShowsTheTopScreensItemsAndTitles)
{
    Screens screens;
    ASSERT_TRUE(screens.show());
    int saved = 0;
    // The pointer is kept after the item is handed to the navigation item, as the test later
    // disables and triggers it directly.
    auto *save = new platform::BarButtonItem(platform::BarButtonItem::SystemItem::Save, [&] { ++saved; });
    screens.root->navigationItem()->setRightBarButtonItem(save);
    // The object name carries the side and a number from zero, so this is the first button on the
    // right.
    auto *button = screens.navigation->navigationBar()->findChild<QPushButton *>(QStringLiteral("navigationRightButton0"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Lagre");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(saved, 1);

    save->setEnabled(false);
    // Fetched again after the change, so the check does not rest on the bar having kept the same
    // button.
    button = screens.navigation->navigationBar()->findChild<QPushButton *>(QStringLiteral("navigationRightButton0"));
    EXPECT_FALSE(button->isEnabled());
    // Goes to the item itself and not through the button, so the item has to refuse on its own.
    save->trigger();
    EXPECT_EQ(saved, 1) << "a disabled item does nothing";

    screens.root->navigationItem()->setTitle(QStringLiteral("Mine forsikringer"));
    // The navigation item's title takes the place of the screen's own "A", and the bar follows at
    // once.
    EXPECT_EQ(screens.barTitle(), "Mine forsikringer");
    auto pushed = screens.make(QStringLiteral("B"));
    pushed->navigationItem()->setLeftBarButtonItem(
        new platform::BarButtonItem(platform::BarButtonItem::SystemItem::Cancel, [] {}));
    screens.navigation->pushViewController(std::move(pushed), false);
    EXPECT_FALSE(screens.back()->isVisible()) << "a left item takes the back button's place";
    screens.navigation->setNavigationBarHidden(true, false);
    EXPECT_FALSE(screens.navigation->navigationBar()->isVisible());
    // With the bar hidden the screen gets the window's full height of 844.
    EXPECT_EQ(screens.navigation->topViewController()->view()->height(), 844);
}

TEST(Storyboard, InstantiatesRegisteredScenesAndNothingElse)
{
    QStringList log;
    // The builder registered here makes the storyboard's initial screen, while registerScene adds
    // named ones. Nothing is built until a storyboard is asked for it.
    platform::Storyboard::registerStoryboard(QStringLiteral("TestChat"), [&log] {
        return std::make_unique<NavigationController>(std::make_unique<RecordingViewController>("Chat", &log));
    });
    platform::Storyboard::registerScene(QStringLiteral("TestChat"), QStringLiteral("Detail"),
                                        [&log] { return std::make_unique<RecordingViewController>("Detail", &log); });
    // Has a named scene but no initial screen, for the case below where the name is known and
    // there is still nothing to start with.
    platform::Storyboard::registerScene(QStringLiteral("NoInitial"), QStringLiteral("Only"),
                                        [&log] { return std::make_unique<RecordingViewController>("Only", &log); });

    auto initial = platform::Storyboard(QStringLiteral("TestChat")).instantiateInitialViewController();
    ASSERT_NE(qobject_cast<NavigationController *>(initial.get()), nullptr);
    EXPECT_EQ(platform::Storyboard(QStringLiteral("TestChat")).instantiateViewController("Detail")->title(), "Detail");
    // An unknown scene, a storyboard without an initial screen and an unknown storyboard all give
    // null, so callers have to check before using the result.
    EXPECT_EQ(platform::Storyboard(QStringLiteral("TestChat")).instantiateViewController("Missing"), nullptr);
    EXPECT_EQ(platform::Storyboard(QStringLiteral("NoInitial")).instantiateInitialViewController(), nullptr);
    EXPECT_EQ(platform::Storyboard(QStringLiteral("Unknown")).instantiateInitialViewController(), nullptr);
    EXPECT_FALSE(platform::Storyboard::exists(QStringLiteral("Unknown")));
    EXPECT_TRUE(log.isEmpty()) << "instantiating loads no view";
}
