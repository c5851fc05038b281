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
        {"popped by the back button",
         [](auto &, NavigationController &navigation, auto screen) { navigation.pushViewController(std::move(screen), true); },
         [](auto &, NavigationController &navigation) {
             auto *back = navigation.view()->findChild<QPushButton *>(QStringLiteral("navigationBackButton"));
             ASSERT_TRUE(back && back->isVisible());
             QTest::mouseClick(back, Qt::LeftButton);
         }},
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

} // namespace alerttest
