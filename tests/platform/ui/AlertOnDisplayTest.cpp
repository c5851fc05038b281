#include <platform/ui/Alert.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/Window.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using platform::NavigationController;
using platform::ViewController;

namespace alertondisplaytest {

// A screen that asks as its view loads, as the claim chat asks for the location.
class AskingScreen : public ViewController {
public:
    QPointer<QMessageBox> question;

    void viewDidLoad() override
    {
        platform::Alert alert(QStringLiteral("Tilgang til din lokasjon"),
                              QStringLiteral("For å hjelpe deg best mulig trenger vi tilgang til posisjonen din."));
        alert.addAction({QStringLiteral("Instillinger"), platform::Alert::ActionStyle::Default, {}});
        alert.addAction({QStringLiteral("Avbryt"), platform::Alert::ActionStyle::Default, {}});
        question = alert.present(this);
    }
};

QPointer<QMessageBox> loggedOutAlert(QWidget *over)
{
    platform::Alert alert(QString::fromUtf8("Du er nå logget ut"), QString());
    alert.addAction({QStringLiteral("Lukk"), platform::Alert::ActionStyle::Cancel, {}});
    return alert.present(over);
}

// The share of `box`'s pixels that the display shows as the box draws itself.
double shareShownAsDrawn(QMessageBox *box)
{
    const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect place(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QImage shown =
        box->screen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != drawn.size() || drawn.isNull())
        return 0;
    qsizetype same = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            same += drawn.pixel(x, y) == shown.pixel(x, y);
    }
    return double(same) / (double(drawn.width()) * drawn.height());
}

struct Opening {
    const char *name;
    // Opens the alert over a window on screen and returns it, without handling any event.
    std::function<QPointer<QMessageBox>(platform::Window &, NavigationController &)> open;
};

// On a display without a window manager, an alert's window shows the alert from the first frame
// it is on screen in: the display is read the moment the alert has opened, before the app has
// handled a single event since (so before it could paint on an expose), and shows the box as it
// draws itself, however it opened.
TEST(AlertOnDisplay, AnAlertIsDrawnFromItsFirstFrame)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    const std::vector<Opening> openings{
        {"over the window", [](platform::Window &window, auto &) { return loggedOutAlert(&window); }},
        {"the last of three over the window",
         [](platform::Window &window, auto &) {
             loggedOutAlert(&window);
             loggedOutAlert(&window);
             return loggedOutAlert(&window);
         }},
        {"by a screen pushed onto the stack, as its view loads",
         [](auto &, NavigationController &navigation) {
             auto screen = std::make_unique<AskingScreen>();
             AskingScreen *asking = screen.get();
             navigation.pushViewController(std::move(screen), false);
             return asking->question;
         }},
    };
    for (const Opening &opening : openings) {
        SCOPED_TRACE(opening.name);
        platform::Window window;
        auto stack = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        NavigationController &navigation = *stack;
        window.setRootViewController(std::move(stack));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        QPointer<QMessageBox> alert = opening.open(window, navigation);
        ASSERT_TRUE(alert && alert->isVisible());
        EXPECT_GT(shareShownAsDrawn(alert), 0.95) << "the display does not show the alert as it is drawn";

        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(widget))
                delete widget;
        }
    }
}

} // namespace alertondisplaytest
