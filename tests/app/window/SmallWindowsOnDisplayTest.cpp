// The app's small windows on a real X display, where the desktop's window manager places and stacks
// windows: the launch's location question and the settings page open over the app's window, centred
// on it, and stay over it when a later start brings the app to the front, on a display without a
// window manager and on one with a window manager (openbox, which the test starts on its display).
// Screenshots of the whole display go to screenshots/ in this folder of the build.
#include "DisplayTestSupport.h"

#include <app/deck/DeckLaunchPresenter.h>
#include <app/window/AppSettingsWindow.h>

#include <platform/ui/BringToFront.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/UrlOpener.h>
#include <platform/ui/ViewController.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace smallwindowsondisplaytest {

using namespace displaytest;

// Shows `window` over the app's window: its contents centred on the app's window's contents (the
// window manager gives both the same frame), to the pixel that halving leaves.
::testing::AssertionResult centredOver(QWidget *window, QWidget *app)
{
    std::optional<QRect> shown;
    std::optional<QRect> under;
    const bool centred = QTest::qWaitFor(
        [&] {
            shown = shownAt(window);
            under = shownAt(app);
            if (!shown || !under)
                return false;
            const QPoint offset = shown->center() - under->center();
            return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
        },
        kWaitMs);
    if (centred)
        return ::testing::AssertionSuccess();
    const auto text = [](const std::optional<QRect> &rect) {
        return rect ? QStringLiteral("%1x%2 at (%3,%4)").arg(rect->width()).arg(rect->height()).arg(rect->x()).arg(rect->y())
                    : QStringLiteral("not on screen");
    };
    return ::testing::AssertionFailure() << qPrintable(window->windowTitle()) << " shows " << qPrintable(text(shown))
                                         << ", the app's window " << qPrintable(text(under));
}

QMessageBox *locationQuestion() { return shownQuestion(QString::fromUtf8(svk::DeckLaunchPresenter::LOCATION_QUESTION_TITLE)); }

// The launch asks whether the app may use the location, then the customer opens the settings page
// (as the framework's "Gå til innstillinger" does): each opens over the app's window, centred on
// it, also when the customer has moved the app's window, and the app's window stays where it was.
TEST(SmallWindowsOnDisplay, TheLocationQuestionAndTheSettingsOpenCentredOnTheAppsWindow)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    const Desktop desktops[] = {
        {"without-window-manager", std::nullopt},
        {"with-window-manager", kOwnPlacement},
        {"with-window-manager-placing-in-the-corner", kForcedPlacement},
    };
    for (const Desktop &desktopOf : desktops) {
        SCOPED_TRACE(desktopOf.name);
        const QString desktop = QString::fromLatin1(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }

        AppWindow app;
        platform::NavigationController *stack = app.stack;
        svk::DeckLaunchPresenter launch(stack);
        std::optional<bool> answer;
        // The launch shows the app's window and asks at once, before the desktop has placed it.
        app.show();
        launch.askLocationPermission([&](bool granted) { answer = granted; });
        ASSERT_TRUE(QTest::qWaitFor([] { return locationQuestion() != nullptr; }, kWaitMs));
        QMessageBox *question = locationQuestion();
        EXPECT_TRUE(centredOver(question, &app));
        saveDisplay(question, desktop + QStringLiteral("-location-question"));
        for (QAbstractButton *button : question->buttons()) {
            if (button->text() == QStringLiteral("Ikke tillat"))
                button->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs));

        // The customer moves the app's window, then opens the settings.
        const QRect opened = *shownAt(&app);
        app.move(app.pos() + QPoint(opened.x() > 300 ? -300 : 300, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app) && shownAt(&app)->topLeft() != opened.topLeft(); }, kWaitMs));
        const QRect appShown = *shownAt(&app);
        platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl());
        ASSERT_TRUE(QTest::qWaitFor([] { return svk::AppSettingsWindow::shown() != nullptr; }, kWaitMs));
        EXPECT_TRUE(centredOver(svk::AppSettingsWindow::shown(), &app));
        saveDisplay(svk::AppSettingsWindow::shown(), desktop + QStringLiteral("-settings"));
        EXPECT_EQ(shownAt(&app), appShown);

        delete svk::AppSettingsWindow::shown();
        platform::UrlOpener::setAppSettingsOpener({});
    }
}

// What is open over the app's window when a later start brings the app to the front, and how the
// customer closes it then.
struct OpenOverTheApp {
    const char *name;
    // The question on top, or none: the settings page is.
    const char *question;
    // The button that closes what is on top (for a question, its "no").
    const char *button;
    // The customer taps the button, or presses Escape.
    bool tapped;
    std::function<void(svk::DeckLaunchPresenter &, platform::NavigationController &)> open;
};

// What is on top of the app's window, open.
QWidget *openOnTop(const OpenOverTheApp &opening)
{
    if (opening.question)
        return shownQuestion(QString::fromUtf8(opening.question));
    return svk::AppSettingsWindow::shown();
}

// The app's window lies under another program's window, with a question or its settings page open
// over it: a later start brings it to the front, and what was open over it is over it again, where a
// tap and a key reach it, on a display without a window manager and on one with a window manager.
TEST(SmallWindowsOnDisplay, ALaterStartBringsTheAppToTheFrontWithWhatIsOpenOverItOnTop)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    const OpenOverTheApp openings[] = {
        {"launch-location-question", svk::DeckLaunchPresenter::LOCATION_QUESTION_TITLE, "Ikke tillat", false,
         [](svk::DeckLaunchPresenter &launch, auto &) { launch.askLocationPermission([](bool) {}); }},
        {"logout-alert", "Du er nå logget ut", "Lukk", true,
         [](svk::DeckLaunchPresenter &launch, auto &) {
             launch.showAlert(QString::fromUtf8("Du er nå logget ut"), std::nullopt, QStringLiteral("Lukk"));
         }},
        {"screens-location-question", "Tilgang til din lokasjon", "Avbryt", true,
         [](auto &, platform::NavigationController &stack) { stack.pushViewController(std::make_unique<AskingScreen>(), false); }},
        {"settings", nullptr, "Ferdig", true,
         [](auto &, auto &) { platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl()); }},
    };
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        for (const OpenOverTheApp &opening : openings) {
            SCOPED_TRACE(opening.name);
            AppWindow app;
            platform::NavigationController *stack = app.stack;
            svk::DeckLaunchPresenter launch(stack);
            app.show();
            opening.open(launch, *stack);
            ASSERT_TRUE(QTest::qWaitFor([&] { return openOnTop(opening) != nullptr; }, kWaitMs));
            const QPointer<QWidget> top = openOnTop(opening);
            ASSERT_TRUE(centredOver(top, &app));
            // It has the keys, as the display and the toolkit agree.
            ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({top}) == top && top->isActiveWindow(); }, kWaitMs));

            // Another program's window covers the app and has the keys.
            QWidget other;
            other.setWindowTitle(QStringLiteral("Et annet program"));
            other.setAutoFillBackground(true);
            QPalette palette = other.palette();
            palette.setColor(QPalette::Window, Qt::darkCyan);
            other.setPalette(palette);
            other.setGeometry(QGuiApplication::primaryScreen()->geometry());
            other.show();
            other.raise();
            other.activateWindow();
            const std::vector<QWidget *> windows{&other, &app, top};
            ASSERT_TRUE(stackedFromTheBottomUp({&app, top, &other}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow(windows) == &other && other.isActiveWindow(); }, kWaitMs));

            // A later start hands over.
            platform::bringToFront(&app);
            EXPECT_TRUE(stackedFromTheBottomUp(windows));
            saveDisplay(top, QString::fromLatin1(desktopOf.name) + QStringLiteral("-brought-to-front-") + QString::fromLatin1(opening.name),
                        &app);
            QAbstractButton *button = nullptr;
            for (QAbstractButton *candidate : top->findChildren<QAbstractButton *>()) {
                if (candidate->isVisible() && candidate->text() == QString::fromUtf8(opening.button))
                    button = candidate;
            }
            ASSERT_NE(button, nullptr);
            const std::optional<QRect> topShown = shownAt(top);
            ASSERT_TRUE(topShown.has_value());
            const QPoint onButton = topShown->topLeft() + button->mapTo(top, button->rect().center());
            QWidget *tapped = windowAt(onButton, windows);
            EXPECT_TRUE(tapped == top) << "a tap on " << opening.button << " reaches " << qPrintable(title(tapped));
            EXPECT_TRUE(QTest::qWaitFor([&] { return focusedWindow(windows) == top; }, kWaitMs))
                << "the keys go to " << qPrintable(title(focusedWindow(windows)));
            // The customer closes it, as the display delivers a tap or a key.
            if (opening.tapped && tapped) {
                QTest::mouseClick(tapped->windowHandle(), Qt::LeftButton, {}, onButton - shownAt(tapped)->topLeft());
            } else if (QWidget *focused = focusedWindow(windows); !opening.tapped && focused) {
                QTest::keyClick(focused->windowHandle(), Qt::Key_Escape);
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return !top || !top->isVisible(); }, kWaitMs)) << "it stays open";

            delete svk::AppSettingsWindow::shown();
            platform::UrlOpener::setAppSettingsOpener({});
        }
    }
}
// Whether the display shows `window` as it draws itself and that drawing is more than one colour
// (a window the display never got a picture of shows all black, as does a blank grab).
::testing::AssertionResult drawnWhole(QWidget *window)
{
    if (!QTest::qWaitFor([&] { return shownAsDrawn(window); }, kWaitMs))
        return ::testing::AssertionFailure() << qPrintable(window->windowTitle()) << " is not shown as it draws itself";
    const std::optional<QRect> place = shownAt(window);
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, place->x(), place->y(), place->width(), place->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> colours;
    for (int y = 0; y < shown.height() && colours.size() < 3; ++y) {
        for (int x = 0; x < shown.width() && colours.size() < 3; ++x) {
            if (std::find(colours.begin(), colours.end(), shown.pixel(x, y)) == colours.end())
                colours.push_back(shown.pixel(x, y));
        }
    }
    if (colours.size() < 3)
        return ::testing::AssertionFailure() << qPrintable(window->windowTitle()) << " shows " << colours.size() << " colour(s)";
    return ::testing::AssertionSuccess();
}

// A screen asks for the location and the customer taps "Instillinger": the settings page opens over
// the app's window. The customer goes back in the app's window and opens the screen again, which
// asks again while the settings page is open: the question draws whole.
TEST(SmallWindowsOnDisplay, AQuestionOpenedWhileTheSettingsAreOpenDrawsWhole)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    const QString asks = QStringLiteral("Tilgang til din lokasjon");
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        AppWindow app;
        platform::NavigationController *stack = app.stack;
        app.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app).has_value(); }, kWaitMs));

        stack->pushViewController(std::make_unique<AskingScreen>(), true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion(asks) != nullptr; }, kWaitMs));
        QMessageBox *first = shownQuestion(asks);
        EXPECT_TRUE(drawnWhole(first));
        QAbstractButton *settings = nullptr;
        for (QAbstractButton *button : first->buttons()) {
            if (button->text() == QStringLiteral("Instillinger"))
                settings = button;
        }
        ASSERT_NE(settings, nullptr);
        QTest::mouseClick(first->windowHandle(), Qt::LeftButton, {}, settings->mapTo(first, settings->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([] { return svk::AppSettingsWindow::shown() != nullptr; }, kWaitMs));
        ASSERT_TRUE(centredOver(svk::AppSettingsWindow::shown(), &app));

        ASSERT_TRUE(clickedIntoByTheCustomer(&app));
        stack->popViewController(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion(asks) == nullptr && stack->viewControllers().size() == 1; }, kWaitMs));
        stack->pushViewController(std::make_unique<AskingScreen>(), true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion(asks) != nullptr; }, kWaitMs));
        QMessageBox *question = shownQuestion(asks);
        EXPECT_TRUE(drawnWhole(question));
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(SVK_UI_SCREENSHOT_DIR) + u'/'
                                                              + QString::fromLatin1(desktopOf.name)
                                                              + QStringLiteral("-question-over-settings.png"));
        delete question;
        delete svk::AppSettingsWindow::shown();
        platform::UrlOpener::setAppSettingsOpener({});
    }
}

// While the settings page is open, the customer clicks into the app's window: the page stays over
// it, where a tap reaches it. A screen then asks a question, and another program's window covers
// the app: a later start brings the app, its settings page and the question to the front together.
TEST(SmallWindowsOnDisplay, TheSettingsStayOverTheAppsWindowWhateverTheCustomerClicks)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        AppWindow app;
        platform::NavigationController *stack = app.stack;
        app.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app).has_value(); }, kWaitMs));
        platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl());
        ASSERT_TRUE(QTest::qWaitFor([] { return svk::AppSettingsWindow::shown() != nullptr; }, kWaitMs));
        QWidget *settings = svk::AppSettingsWindow::shown();
        ASSERT_TRUE(centredOver(settings, &app));
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({settings}) == settings; }, kWaitMs));

        ASSERT_TRUE(clickedIntoByTheCustomer(&app));
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.isActiveWindow(); }, kWaitMs)) << "the click went nowhere";
        EXPECT_TRUE(stackedFromTheBottomUp({&app, settings}));
        const QPoint onSettings = shownAt(settings)->center();
        EXPECT_TRUE(windowAt(onSettings, {&app, settings}) == settings)
            << "a tap on the settings page reaches " << qPrintable(title(windowAt(onSettings, {&app, settings})));

        stack->pushViewController(std::make_unique<AskingScreen>(), false);
        ASSERT_TRUE(QTest::qWaitFor([] { return shownQuestion(QStringLiteral("Tilgang til din lokasjon")) != nullptr; }, kWaitMs));
        QWidget *question = shownQuestion(QStringLiteral("Tilgang til din lokasjon"));
        // The question is on the display with the keys, where the window manager put it: what it
        // does as the question opens (it stacks the app's window with it) is done before the
        // customer goes elsewhere.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(question) && (!windowManagerRuns() || managed(question)); }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({question}) == question; }, kWaitMs));
        ASSERT_TRUE(windowManagerDone());
        // The customer goes to another program's window, which covers the app.
        QWidget other;
        other.setWindowTitle(QStringLiteral("Et annet program"));
        other.setGeometry(QGuiApplication::primaryScreen()->geometry());
        other.show();
        other.raise();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&other).has_value() && (!windowManagerRuns() || managed(&other)); }, kWaitMs));
        ASSERT_TRUE(windowManagerDone());
        ASSERT_TRUE(clickedIntoByTheCustomer(&other));
        ASSERT_TRUE(windowManagerDone());
        ASSERT_TRUE(stackedFromTheBottomUp({&app, &other}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({&other}) == &other; }, kWaitMs));

        platform::bringToFront(&app);
        EXPECT_TRUE(stackedFromTheBottomUp({&other, &app, settings, question}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return focusedWindow({question}) == question; }, kWaitMs));
        saveDisplay(question, QString::fromLatin1(desktopOf.name) + QStringLiteral("-brought-to-front-with-settings-and-question"),
                    settings);

        delete question;
        delete svk::AppSettingsWindow::shown();
        platform::UrlOpener::setAppSettingsOpener({});
    }
}

// A small window closes as the customer closes it, by a key or a tap: the keyboard goes back to the
// window under it, the app's, where the next key lands.
TEST(SmallWindowsOnDisplay, ClosingASmallWindowGivesTheKeyboardBackToTheWindowUnderIt)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    const OpenOverTheApp openings[] = {
        {"logout-alert", "Du er nå logget ut", "Lukk", false,
         [](svk::DeckLaunchPresenter &launch, auto &) {
             launch.showAlert(QString::fromUtf8("Du er nå logget ut"), std::nullopt, QStringLiteral("Lukk"));
         }},
        {"screens-location-question", "Tilgang til din lokasjon", "Avbryt", true,
         [](auto &, platform::NavigationController &stack) { stack.pushViewController(std::make_unique<AskingScreen>(), false); }},
        {"settings", nullptr, "Ferdig", true,
         [](auto &, auto &) { platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl()); }},
    };
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        for (const OpenOverTheApp &opening : openings) {
            SCOPED_TRACE(opening.name);
            AppWindow app;
            platform::NavigationController *stack = app.stack;
            svk::DeckLaunchPresenter launch(stack);
            app.show();
            app.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({&app}) == &app; }, kWaitMs));
            opening.open(launch, *stack);
            ASSERT_TRUE(QTest::qWaitFor([&] { return openOnTop(opening) != nullptr; }, kWaitMs));
            const QPointer<QWidget> top = openOnTop(opening);
            ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({top}) == top && top->isActiveWindow(); }, kWaitMs));

            if (opening.tapped) {
                QAbstractButton *button = nullptr;
                for (QAbstractButton *candidate : top->findChildren<QAbstractButton *>()) {
                    if (candidate->isVisible() && candidate->text() == QString::fromUtf8(opening.button))
                        button = candidate;
                }
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
            } else {
                QTest::keyClick(top->windowHandle(), Qt::Key_Escape);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return !top || !top->isVisible(); }, kWaitMs)) << "it stays open";
            EXPECT_TRUE(QTest::qWaitFor([&] { return focusedWindow({&app}) == &app && app.isActiveWindow(); }, kWaitMs))
                << "the keys go to " << qPrintable(title(focusedWindow({&app}))) << ", the app's window is "
                << (app.isActiveWindow() ? "" : "not ") << "active";

            delete svk::AppSettingsWindow::shown();
            platform::UrlOpener::setAppSettingsOpener({});
        }
    }
}

} // namespace smallwindowsondisplaytest
