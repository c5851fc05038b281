#include <platform/ui/Alert.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/Window.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using platform::NavigationController;
using platform::ViewController;

namespace alerttest {

// A screen that asks as its view loads, before any container has put the view in a window.
class AskingScreen : public ViewController {
public:
    QPointer<QMessageBox> question;

    void viewDidLoad() override
    {
        platform::Alert alert(QStringLiteral("Spørsmål"), QStringLiteral("Fra skjermen"));
        alert.addAction({QStringLiteral("OK"), platform::Alert::ActionStyle::Default, {}});
        question = alert.present(this);
    }
};

// A click as the customer gives it: to the window at the widget's place, where a modal window over
// it holds it back (a click sent to the widget itself would pass any modal window).
void clickThroughWindow(QWidget *widget)
{
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

// A window whose root is a stack; `show` puts the asking screen on screen one way or another, and
// `leave` takes it away again.
struct Way {
    const char *name;
    std::function<void(platform::Window &, NavigationController &, std::unique_ptr<AskingScreen>)> show;
    std::function<void(platform::Window &, NavigationController &)> leave;
};

// An alert presented on a screen shows once the screen is in its window, modal over that window,
// and goes with the screen however it goes; an alert over the window itself stays.
TEST(Alert, AnAlertOnAScreenShowsOverItsWindowAndGoesWithTheScreen)
{
    const std::vector<Way> ways{
        // Not by its back button: the question holds the window's input (below).
        {"popped",
         [](auto &, NavigationController &navigation, auto screen) { navigation.pushViewController(std::move(screen), true); },
         [](auto &, NavigationController &navigation) { navigation.popViewController(true); }},
        {"dismissed with the stack it was presented in",
         [](auto &, NavigationController &navigation, auto screen) {
             navigation.present(std::make_unique<NavigationController>(std::move(screen)), true);
         },
         [](auto &, NavigationController &navigation) { navigation.dismiss(true); }},
        {"destroyed as the window's root",
         [](platform::Window &window, auto &, auto screen) { window.setRootViewController(std::move(screen)); },
         [](platform::Window &window, auto &) { window.setRootViewController(std::make_unique<ViewController>()); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        platform::Window window;
        auto stack = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        NavigationController &navigation = *stack;
        window.setRootViewController(std::move(stack));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        auto made = std::make_unique<AskingScreen>();
        QPointer<AskingScreen> screen = made.get();
        way.show(window, navigation, std::move(made));
        ASSERT_TRUE(screen && screen->question);
        QPointer<QMessageBox> question = screen->question;
        ASSERT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }, 5000));
        EXPECT_EQ(question->windowHandle()->transientParent(), window.windowHandle()) << "not modal over the window";
        EXPECT_EQ(QApplication::activeModalWidget(), question.data());
        // A click through the window on the bar's back button does not reach it.
        NavigationController *screensStack = screen->navigationController();
        auto *back = screensStack ? screensStack->view()->findChild<QPushButton *>(QStringLiteral("navigationBackButton")) : nullptr;
        if (back && back->isVisible()) {
            clickThroughWindow(back);
            EXPECT_EQ(screensStack->topViewController(), screen.data()) << "the back button took a click under the question";
        }

        // Shown over the window, not on a screen: stays when the screen goes.
        platform::Alert overWindow(QStringLiteral("Over vinduet"), QString());
        QPointer<QMessageBox> windowAlert = overWindow.present(&window);

        way.leave(window, navigation);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.isNull() && question.isNull(); }, 5000))
            << "the screen's question stayed";
        EXPECT_TRUE(windowAlert && windowAlert->isVisible());
        delete windowAlert.data();
    }
}

// A screen with one button, counting the clicks that reach it.
class ButtonScreen : public ViewController {
public:
    int clicks = 0;
    QPushButton *button = nullptr;

protected:
    void loadView() override
    {
        auto *view = new QWidget;
        button = new QPushButton(QStringLiteral("Trykk"), view);
        button->setGeometry(40, 200, 200, 44);
        QObject::connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        setView(view);
    }
};

// Another screen over the asking one, and the way back to it.
struct Cover {
    const char *name;
    std::function<void(NavigationController &, std::unique_ptr<ButtonScreen>)> cover;
    std::function<void(NavigationController &)> uncover;
};

// A screen's question is on screen while its screen is: hidden while another screen covers it
// (the window takes the customer's clicks on that screen), and shown again, modal over the
// window, when the screen comes back.
TEST(Alert, AScreensQuestionHidesWhileItsScreenIsCoveredAndComesBackWithIt)
{
    const std::vector<Cover> covers{
        {"a screen pushed over it",
         [](NavigationController &navigation, auto screen) { navigation.pushViewController(std::move(screen), true); },
         [](NavigationController &navigation) { navigation.popViewController(true); }},
        {"a stack presented over the window",
         [](NavigationController &navigation, auto screen) {
             navigation.present(std::make_unique<NavigationController>(std::move(screen)), true);
         },
         [](NavigationController &navigation) { navigation.dismiss(true); }},
    };
    for (const Cover &way : covers) {
        SCOPED_TRACE(way.name);
        platform::Window window;
        auto stack = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        NavigationController &navigation = *stack;
        window.setRootViewController(std::move(stack));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto asking = std::make_unique<AskingScreen>();
        QPointer<AskingScreen> screen = asking.get();
        navigation.pushViewController(std::move(asking), false);
        ASSERT_TRUE(screen && screen->question);
        QPointer<QMessageBox> question = screen->question;
        ASSERT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }, 5000));

        auto made = std::make_unique<ButtonScreen>();
        QPointer<ButtonScreen> cover = made.get();
        way.cover(navigation, std::move(made));
        ASSERT_TRUE(QTest::qWaitFor([&] { return cover->isAppeared(); }, 5000));
        EXPECT_TRUE(screen && question) << "the covered screen's question went";
        EXPECT_FALSE(question && question->isVisible()) << "the question stayed over the screen that covers its own";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        clickThroughWindow(cover->button);
        EXPECT_EQ(cover->clicks, 1) << "the window did not take the click";

        way.uncover(navigation);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cover.isNull() && screen->isAppeared(); }, 5000));
        ASSERT_TRUE(question);
        EXPECT_TRUE(question->isVisible()) << "the question did not come back with its screen";
        EXPECT_EQ(QApplication::activeModalWidget(), question.data());
        EXPECT_EQ(question->windowHandle()->transientParent(), window.windowHandle());
    }
}

// Escape and the window's close give the answer that cancels: the Cancel-styled one, or else one
// that only closes the alert (no handler of its own); an alert whose every answer does something
// stays open until the customer picks one.
TEST(Alert, EscapeAndTheWindowsCloseGiveTheAnswerThatCancels)
{
    struct Case {
        const char *name;
        std::vector<std::pair<platform::Alert::ActionStyle, bool>> answers; // style, has a handler
        int cancels;                                                        // the answer Escape gives, or -1
    };
    using Style = platform::Alert::ActionStyle;
    const Case cases[] = {
        {"\"Instillinger\", \"Avbryt\" that only closes", {{Style::Default, true}, {Style::Default, false}}, 1},
        {"a Cancel-styled \"Ikke tillat\" that answers", {{Style::Cancel, true}, {Style::Default, true}}, 0},
        {"every answer does something", {{Style::Default, true}, {Style::Default, true}}, -1},
    };
    for (const Case &c : cases) {
        for (const bool byEscape : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (byEscape ? ", Escape" : ", the window's close"));
            platform::Window window;
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            std::vector<int> answered;
            platform::Alert alert(QStringLiteral("Spørsmål"), QString());
            for (int i = 0; i < int(c.answers.size()); ++i) {
                std::function<void()> handler;
                if (c.answers[size_t(i)].second)
                    handler = [&answered, i] { answered.push_back(i); };
                alert.addAction({QStringLiteral("Svar %1").arg(i), c.answers[size_t(i)].first, handler});
            }
            QPointer<QMessageBox> box = alert.present(&window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            if (byEscape)
                QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
            else
                box->windowHandle()->close();
            QCoreApplication::processEvents();
            EXPECT_EQ(!box || !box->isVisible(), c.cancels >= 0) << (c.cancels >= 0 ? "it stays open" : "it closed");
            // Escape presses that answer; with none, nothing is answered.
            if (byEscape && c.cancels >= 0 && c.answers[size_t(c.cancels)].second) {
                EXPECT_EQ(answered, std::vector<int>{c.cancels});
            } else if (c.cancels < 0) {
                EXPECT_TRUE(answered.empty());
            }
            delete box;
        }
    }
}

} // namespace alerttest
