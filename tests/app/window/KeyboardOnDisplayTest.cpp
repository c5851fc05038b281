// Where the keys are on a real X display, without a window manager and with one (openbox): a click
// into a window that a question blocks leaves them with the question; a question with an answer
// that only closes it closes by Escape and by its window's close; Tab stops only where the keys
// show, and Return presses the marked button. The screens are the app's own: the car claim's chat
// (which asks for the location as it opens while the customer has refused it), the grid screen and
// the settings page, and the UI kit's screen with its date picker's sheet. Screenshots of the display go to screenshots/ in this folder of the build.
#include "DisplayTestSupport.h"

#include <app/demo/DemoClaim.h>
#include <app/demo/DemoRisks.h>
#include <app/demo/ScreenRegistry.h>
#include <app/launch/LocationPermission.h>
#include <app/window/AppSettingsWindow.h>

#include <ClaimKit/chat/ChatEventStoreController.h>
#include <ClaimKit/model/CIRisc.h>
#include <ClaimKit/ui/chat/ChatViewController.h>
#include <platform/defaults/UserDefaults.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/TextField.h>
#include <platform/ui/UrlOpener.h>
#include <platform/ui/ViewController.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace keyboardondisplaytest {

using namespace displaytest;

const QString kAsks = QStringLiteral("Tilgang til din lokasjon");

// The car claim's chat (the demo's car risk), as the customer opens it from the insurance: it asks
// for the location as its view loads, while the customer has refused it.
std::unique_ptr<platform::ViewController> carClaimChat()
{
    svk::ScreenRegistry::shared(); // the claim flows' reports installed, as the demo screens have them
    auto chat = std::make_unique<ck::ChatViewController>(svk::demoClaim());
    chat->setTitle(QStringLiteral("Meld skade"));
    chat->prepare(svk::demoCarRisc(), ck::ChatEventStoreController::sharedClaimSteps(svk::demoClaim()));
    return chat;
}

void locationRefused(bool refused) { svk::LocationPermission::change(!refused, platform::UserDefaults::standard()); }

// The app's windows on screen that a test left, gone (the window-modal questions with their window).
void closeTheSmallWindows()
{
    delete svk::AppSettingsWindow::shown();
    platform::UrlOpener::setAppSettingsOpener({});
}

// The car claim's chat asks for the location over the app's window, as the settings page is open
// or not; the customer clicks into a window that the question holds back (the app's window, the
// settings page): the display gives that window the keys, and they go on to the question, where
// the next key lands (Escape, which closes it).
TEST(KeyboardOnDisplay, AClickIntoAWindowAQuestionBlocksLeavesTheKeysWithTheQuestion)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    locationRefused(true);
    struct Click {
        const char *name;
        bool settingsOpen;
        std::function<QWidget *(QWidget *app)> into;
    };
    const Click clicks[] = {
        {"into the app's window", false, [](QWidget *app) { return app; }},
        {"into the app's window, the settings page open", true, [](QWidget *app) { return app; }},
        {"into the settings page", true, [](QWidget *) { return static_cast<QWidget *>(svk::AppSettingsWindow::shown()); }},
    };
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        for (const Click &click : clicks) {
            SCOPED_TRACE(click.name);
            AppWindow app;
            app.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app).has_value(); }, kWaitMs));
            if (click.settingsOpen) {
                platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl());
                ASSERT_TRUE(QTest::qWaitFor([] { return svk::AppSettingsWindow::shown() != nullptr; }, kWaitMs));
            }
            app.stack->pushViewController(carClaimChat(), false);
            ASSERT_TRUE(QTest::qWaitFor([] { return shownQuestion(kAsks) != nullptr; }, kWaitMs));
            const QPointer<QMessageBox> question = shownQuestion(kAsks);
            const auto keysWithTheQuestion = [&] {
                return QTest::qWaitFor([&] { return question && keyWindow() == question && question->isActiveWindow(); }, kWaitMs);
            };
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(question) && (!windowManagerRuns() || managed(question)); }, kWaitMs));
            ASSERT_TRUE(windowManagerDone());
            EXPECT_TRUE(keysWithTheQuestion()) << "as it opens, " << qPrintable(whereTheKeysAre());

            QWidget *clicked = click.into(&app);
            ASSERT_NE(clicked, nullptr);
            ASSERT_TRUE(clickedIntoByTheCustomer(clicked));
            // The customer moves the pointer onto the question: the app has had the click by then,
            // and the window manager has done what the click and the app asked of it.
            ASSERT_TRUE(pointerMovedOnto(question));
            ASSERT_TRUE(windowManagerDone());
            saveDisplay(question, QString::fromLatin1(desktopOf.name) + QStringLiteral("-keys-with-the-question-after-a-click-")
                                      + QString::fromLatin1(click.name).replace(u' ', u'-').remove(u'\'').remove(u','));
            EXPECT_TRUE(keysWithTheQuestion()) << "after the click, " << qPrintable(whereTheKeysAre());
            EXPECT_EQ(keyPressedByTheCustomer(Qt::Key_Escape), kAsks);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !question || !question->isVisible(); }, kWaitMs)) << "Escape did not reach it";

            delete question;
            closeTheSmallWindows();
        }
    }
    locationRefused(false);
}

// The car claim's chat asks for the location ("Instillinger", "Avbryt"): "Avbryt" does nothing
// but close it, so Escape and the close of the question's window close it as "Avbryt" does (no
// settings page opens), and the app's window then closes by its own close, as a desktop's window
// does.
TEST(KeyboardOnDisplay, AQuestionWithAnAnswerThatOnlyClosesItClosesByEscapeAndByItsWindowsClose)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    locationRefused(true);
    struct Closing {
        const char *name;
        std::function<void(QWidget *question)> close;
    };
    const Closing closings[] = {
        {"Escape", [](QWidget *) { EXPECT_EQ(keyPressedByTheCustomer(Qt::Key_Escape), kAsks); }},
        {"its window's close", [](QWidget *question) { closedByTheDesktop(question); }},
    };
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        for (const Closing &closing : closings) {
            SCOPED_TRACE(closing.name);
            AppWindow app;
            app.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app).has_value(); }, kWaitMs));
            app.stack->pushViewController(carClaimChat(), false);
            ASSERT_TRUE(QTest::qWaitFor([] { return shownQuestion(kAsks) != nullptr; }, kWaitMs));
            const QPointer<QMessageBox> question = shownQuestion(kAsks);
            ASSERT_TRUE(QTest::qWaitFor([&] { return focusedWindow({question}) == question && question->isActiveWindow(); }, kWaitMs));
            ASSERT_TRUE(windowManagerDone());

            closing.close(question);
            ASSERT_TRUE(windowManagerDone());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !question || !question->isVisible(); }, kWaitMs)) << "it stays open";
            EXPECT_EQ(svk::AppSettingsWindow::shown(), nullptr) << "it answered \"Instillinger\"";
            EXPECT_EQ(app.stack->viewControllers().size(), 2u) << "the chat went";

            closedByTheDesktop(&app);
            ASSERT_TRUE(windowManagerDone());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !app.isVisible() && !shownAt(&app); }, kWaitMs)) << "the app's window stays open";

            delete question;
            closeTheSmallWindows();
        }
    }
    locationRefused(false);
}

// What `widget` draws now, as its window would show it.
QImage drawing(QWidget *widget) { return widget->grab().toImage(); }

// A screen the customer goes through with the keyboard, and the button Return presses there.
struct KeyedScreen {
    const char *name;
    // Opens the screen on the app's window and returns the window it is in, which has the keys.
    std::function<QWidget *(AppWindow &)> open;
    // The stops Tab must reach, by their text.
    QStringList stops;
    // The button that Return presses once Tab has marked it, and what pressing it did.
    QString pressed;
    std::function<bool(AppWindow &)> done;
};

// Tab goes round the screen's window: each stop draws otherwise while it has the keys than before
// Tab reached it, and Tab stops on nothing else (the window itself draws no mark). Then Return
// presses the button Tab has marked. The screens: the car claim's chat (its answers), the grid
// screen ("Legg til rad") and the settings page ("Ferdig", which Escape also closes).
TEST(KeyboardOnDisplay, TabStopsOnlyWhereTheKeysShowAndReturnPressesTheMarkedButton)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    locationRefused(false);
    const auto rooted = [](const char *screen) {
        return [screen](AppWindow &app) -> QWidget * {
            app.setRootViewController(svk::ScreenRegistry::shared().make(QString::fromLatin1(screen)));
            app.activateWindow();
            return &app;
        };
    };
    const auto settingsPage = [](AppWindow &) -> QWidget * {
        platform::UrlOpener::openUrl(platform::UrlOpener::appSettingsUrl());
        return QTest::qWaitFor([] { return svk::AppSettingsWindow::shown() != nullptr; }, kWaitMs) ? svk::AppSettingsWindow::shown()
                                                                                                  : nullptr;
    };
    const KeyedScreen screens[] = {
        {"claim-chat", rooted("chat"), {QStringLiteral("I dag"), QStringLiteral("En annen dag")}, QStringLiteral("I dag"),
         [](AppWindow &app) {
             for (QAbstractButton *button : app.findChildren<QAbstractButton *>()) {
                 if (button->isVisible() && button->text() == QStringLiteral("I dag"))
                     return false;
             }
             return true;
         }},
        {"grid", rooted("grid"), {QStringLiteral("Legg til rad")}, QStringLiteral("Legg til rad"),
         [](AppWindow &app) {
             auto *stack = qobject_cast<platform::NavigationController *>(app.rootViewController());
             return stack && stack->topViewController()->title() == QStringLiteral("Legg til rad");
         }},
        {"settings", settingsPage, {QStringLiteral("Ferdig")}, QStringLiteral("Ferdig"),
         [](AppWindow &) { return svk::AppSettingsWindow::shown() == nullptr; }},
    };
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        for (const KeyedScreen &screen : screens) {
            SCOPED_TRACE(screen.name);
            AppWindow app;
            app.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app).has_value(); }, kWaitMs));
            QWidget *window = screen.open(app);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return keyWindow() == window && window->isActiveWindow(); }, kWaitMs));
            ASSERT_TRUE(windowManagerDone());
            // The screen shows its controls (the chat its answers, once the question is asked).
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    QStringList shown;
                    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
                        if (button->isVisible())
                            shown.append(button->text());
                    }
                    return std::all_of(screen.stops.cbegin(), screen.stops.cend(), [&](const QString &stop) { return shown.contains(stop); });
                },
                kWaitMs));

            // What each place Tab could stop at draws before the customer reaches it.
            QMap<QWidget *, QImage> unmarked;
            for (QWidget *widget : window->findChildren<QWidget *>()) {
                if (widget->isVisible() && widget->window() == window && (widget->focusPolicy() & Qt::TabFocus))
                    unmarked.insert(widget, drawing(widget));
            }
            // Round the window twice: each stop shows the keys.
            QStringList reached;
            const auto pressTab = [&]() -> QWidget * {
                EXPECT_EQ(keyPressedByTheCustomer(Qt::Key_Tab), title(window));
                QWidget *focused = QApplication::focusWidget();
                if (!focused) {
                    ADD_FAILURE() << "Tab left the keys nowhere";
                    return nullptr;
                }
                const QString name = focused == window ? QStringLiteral("the window itself")
                                                       : focused->objectName() + u' ' + focused->property("text").toString();
                if (!reached.contains(name))
                    reached.append(name);
                EXPECT_TRUE(focused != window && (!unmarked.contains(focused) || drawing(focused) != unmarked.value(focused)))
                    << "Tab stops at " << qPrintable(name) << ", which shows no sign of the keys";
                return focused;
            };
            for (int press = 0; press < 2 * unmarked.size(); ++press)
                pressTab();
            for (const QString &stop : screen.stops)
                EXPECT_TRUE(reached.join(u',').contains(stop)) << "Tab never reached " << qPrintable(stop) << ": " << qPrintable(reached.join(u','));
            // On to the button that Return presses.
            QWidget *marked = QApplication::focusWidget();
            for (int press = 0; press < unmarked.size() && marked && marked->property("text").toString() != screen.pressed; ++press)
                marked = pressTab();
            ASSERT_TRUE(marked && marked->property("text").toString() == screen.pressed) << "Tab never reached " << qPrintable(screen.pressed);
            saveDisplay(window, QString::fromLatin1(desktopOf.name) + QStringLiteral("-tab-marks-") + QString::fromLatin1(screen.name));
            EXPECT_EQ(keyPressedByTheCustomer(Qt::Key_Return), title(window));
            EXPECT_TRUE(QTest::qWaitFor([&] { return screen.done(app); }, kWaitMs)) << "Return did not press " << qPrintable(screen.pressed);

            closeTheSmallWindows();
        }

        // Escape closes the settings page, as "Ferdig" does, wherever its keys are.
        AppWindow app;
        app.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app).has_value(); }, kWaitMs));
        QWidget *page = settingsPage(app);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return keyWindow() == page && page->isActiveWindow(); }, kWaitMs));
        ASSERT_TRUE(windowManagerDone());
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Escape})
            EXPECT_EQ(keyPressedByTheCustomer(key), title(page));
        EXPECT_TRUE(QTest::qWaitFor([] { return svk::AppSettingsWindow::shown() == nullptr; }, kWaitMs)) << "Escape left the page open";
        closeTheSmallWindows();
    }
}

// The visible button of `window` with `text`, or none.
QAbstractButton *shownButton(QWidget *window, const QString &text)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text() == text)
            return button;
    }
    return nullptr;
}

// On the UI kit's screen the customer tabs to the text field, opens "Velg dato" (the sheet
// "Velg tidspunkt"), closes it with "Avbryt", and types: the text lands in the field, which had the
// keys as the sheet came. The sheet is closed with a click and, after a click into its date picker
// (which takes the keys there), again.
TEST(KeyboardOnDisplay, TheKeysGoBackToTheControlThatHadThemAsASheetGoes)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on an X display";
    ASSERT_FALSE(windowManagerRuns()) << "the display has a window manager of its own";
    struct Visit {
        const char *name;
        bool intoThePicker;
    };
    const Visit visits[] = {{"straight back", false}, {"after a click into the date picker", true}};
    for (const Desktop &desktopOf : kDesktops) {
        SCOPED_TRACE(desktopOf.name);
        WindowManager manager;
        if (desktopOf.windowManager) {
            ASSERT_TRUE(manager.start(*desktopOf.windowManager)) << "openbox did not start";
        }
        AppWindow app(svk::ScreenRegistry::shared().make(QStringLiteral("kit")));
        app.show();
        app.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(&app).has_value() && keyWindow() == &app && app.isActiveWindow(); }, kWaitMs));
        ASSERT_TRUE(windowManagerDone());
        auto *field = app.findChild<platform::TextField *>(QStringLiteral("kitTextField"));
        QWidget *dateButton = app.findChild<QWidget *>(QStringLiteral("kitDateButton"));
        ASSERT_TRUE(field && dateButton);
        for (int press = 0; press < 8 && QApplication::focusWidget() != field; ++press)
            keyPressedByTheCustomer(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), field) << "Tab never reached \"Skriv her …\"";
        QString typed;
        for (const Visit &visit : visits) {
            SCOPED_TRACE(visit.name);
            ASSERT_TRUE(clickedOnByTheCustomer(dateButton));
            QAbstractButton *cancel = nullptr;
            QWidget *picker = nullptr;
            // The sheet has come up, to the top of the window.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    cancel = shownButton(&app, QStringLiteral("Avbryt"));
                    picker = app.findChild<QWidget *>(QStringLiteral("kitDatePicker"));
                    if (!cancel || !picker || !picker->isVisible())
                        return false;
                    QWidget *sheet = picker;
                    while (sheet->parentWidget() != &app)
                        sheet = sheet->parentWidget();
                    return sheet->pos() == QPoint(0, 0);
                },
                kWaitMs));
            if (visit.intoThePicker) {
                ASSERT_TRUE(clickedOnByTheCustomer(picker));
            }
            ASSERT_TRUE(clickedOnByTheCustomer(cancel));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !app.findChild<QWidget *>(QStringLiteral("kitDatePicker")); }, kWaitMs))
                << "the sheet stays";
            EXPECT_EQ(QApplication::focusWidget(), field) << "the keys are not back in the field";
            const QString letters = visit.intoThePicker ? QStringLiteral("igjen") : QStringLiteral("hei");
            typedByTheCustomer(letters);
            typed += letters;
            EXPECT_EQ(field->text(), typed) << "the typing did not land in the field";
        }
    }
}

} // namespace keyboardondisplaytest
