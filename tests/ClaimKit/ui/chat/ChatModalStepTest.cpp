#include "ChatScreenDriver.h"

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "platform/ui/TableViewCell.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>

#include <gtest/gtest.h>

using namespace ck;
using chatui::ChatScreenDriver;

// "En annen dag" opens the date step over the chat: the chat stays on screen behind it, darkened,
// and picking a date goes on with that date.
TEST(ChatModalStep, TheDateStepDarkensTheChatBehindItAndAConfirmedDateGoesOn)
{
    ChatScreenDriver chat(std::make_shared<chatui::SharedClaimSteps>(), QStringLiteral("modal"));
    ASSERT_TRUE(chat.answer(QStringLiteral("q1-a2")));
    auto doneButton = [&] { return chat.window.findChild<QAbstractButton *>(QStringLiteral("datePickerCompleteButton")); };
    ASSERT_TRUE(chat.waitFor([&] { return doneButton() && doneButton()->isVisible(); }));
    // The picker has slid up over the chat and the darkening has come in.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto *presented = chat.screen->presentedViewController();
        return presented && presented->viewIfLoaded() && presented->viewIfLoaded()->mapTo(&chat.window, QPoint(0, 0)).y() <= 0;
    }, 5000));
    ASSERT_TRUE(chat.waitFor([&] { return chat.screen->presentedViewController()->viewIfLoaded()->isVisible(); }));
    chat.installed.clock->advance(1.0);
    chat.shot(QStringLiteral("date-step-open"));

    // The question's row is still drawn, through the darkening: its bubble and letters, not one
    // flat grey; and nothing in it is brighter than white at a fifth of its light.
    EXPECT_TRUE(chat.screen->view()->isVisible());
    platform::TableViewCell *question = chat.table().cellForRow(platform::IndexPath::forRow(0));
    ASSERT_NE(question, nullptr);
    const QRect row(question->mapTo(&chat.window, QPoint(0, 0)), question->size());
    const QImage picture = chat.window.grab().toImage();
    QSet<QRgb> colours;
    int brightest = 0;
    for (int y = row.top(); y <= row.bottom() && y < picture.height(); ++y) {
        for (int x = row.left(); x <= row.right() && x < picture.width(); ++x) {
            colours.insert(picture.pixel(x, y));
            brightest = std::max(brightest, qGray(picture.pixel(x, y)));
        }
    }
    EXPECT_GT(colours.size(), 3) << "the chat's first row shows as one colour";
    EXPECT_LE(brightest, 60);

    QTest::mouseClick(doneButton(), Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return chat.transcript().size() >= 4; })) << qPrintable(chat.transcript().join('\n'));
    chat.settle();
    chat.shot(QStringLiteral("date-picked"));
    EXPECT_EQ(chat.transcript().mid(0, 3),
              (QStringList{QStringLiteral("bot: Når skjedde skaden?"), QStringLiteral("customer: En annen dag"),
                           QStringLiteral("bot: Takk! Da noterer jeg at skaden skjedde {incidentDate}.")}))
        << qPrintable(chat.transcript().join('\n'));
    EXPECT_TRUE(IncidentReporter::currentReporter().incidentDate().isValid());
    // The chat goes on as the picker slides away.
    EXPECT_TRUE(chat.waitFor([&] { return !chat.screen->presentedViewController(); }));
}

// A modal step the customer leaves without an answer (the grid, camera, list and damage-area
// screens can be closed) steps the chat back: the question that opened it is the current step
// again, with no answer bubble and its answers offered again. Here the date step is closed the way
// those screens close themselves: the chat is told, and the screen goes.
TEST(ChatModalStep, ACancelledModalStepMakesItsQuestionCurrentAgain)
{
    ChatScreenDriver chat(std::make_shared<chatui::SharedClaimSteps>(), QStringLiteral("modal"));
    ChatController &controller = *chat.screen->chatController();
    ASSERT_TRUE(chat.waitFor([&] { return chat.answerButton(QStringLiteral("q1-a2")) != nullptr; }));
    const ChatEventPtr question = controller.currentEvent();
    ASSERT_TRUE(question);
    ASSERT_TRUE(chat.answer(QStringLiteral("q1-a2")));
    ASSERT_TRUE(chat.waitFor([&] {
        auto *presented = chat.screen->presentedViewController();
        return presented && presented->viewIfLoaded() && presented->viewIfLoaded()->isVisible();
    }));
    platform::ViewController *step = chat.screen->presentedViewController();
    chat.screen->modalEventCanceled(*step);
    step->dismiss(true);
    ASSERT_TRUE(chat.waitFor([&] { return !chat.screen->presentedViewController(); }));
    EXPECT_EQ(controller.currentEvent(), question);
    EXPECT_EQ(chat.transcript(), QStringList{QStringLiteral("bot: Når skjedde skaden?")});
    ASSERT_TRUE(chat.waitFor([&] { return chat.answerButton(QStringLiteral("q1-a2")) != nullptr; }));
}

// The customer goes through the date step with the keyboard, the chat opened from another screen
// ("‹" in its bar): Return on "En annen dag" opens the picker over the darkened chat, and from then
// on Tab and Backtab go round the picker alone; the chat behind it, its "‹" included, takes no key.
// Return on "Velg dato" answers in the chat, which stays open.
TEST(ChatModalStep, TheKeysGoRoundTheDateStepAloneWhileItIsOverTheChat)
{
    ChatScreenDriver chat(std::make_shared<chatui::SharedClaimSteps>(), QStringLiteral("modal-keys"),
                          ChatScreenDriver::Opened::FromAnotherScreen);
    chat.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chat.window));
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(chat.window.windowHandle(), key);
        return chat.window.focusWidget();
    };
    ASSERT_TRUE(chat.waitFor([&] { return chat.answerButton(QStringLiteral("q1-a2")) != nullptr; }));
    QWidget *back = chat.window.findChild<QWidget *>(QStringLiteral("navigationBackButton"));
    ASSERT_TRUE(back && back->isVisible()) << "the chat has no way back";
    QWidget *otherDay = chat.answerButton(QStringLiteral("q1-a2"));
    for (int tab = 0; tab < 20 && chat.window.focusWidget() != otherDay; ++tab)
        press(Qt::Key_Tab);
    ASSERT_EQ(chat.window.focusWidget(), otherDay) << "Tab never reached \"En annen dag\"";
    press(Qt::Key_Return);

    QAbstractButton *doneButton = nullptr;
    ASSERT_TRUE(chat.waitFor([&] {
        doneButton = chat.window.findChild<QAbstractButton *>(QStringLiteral("datePickerCompleteButton"));
        return doneButton && doneButton->isVisible();
    }));
    // The picker has slid up over the chat, which shows behind it.
    QPointer<QWidget> picker = chat.screen->presentedViewController()->view();
    ASSERT_TRUE(chat.waitFor([&] { return picker->mapTo(&chat.window, QPoint(0, 0)).y() <= 0; }));
    EXPECT_TRUE(chat.screen->view()->isVisible());
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        bool reachedDone = false;
        for (int stop = 0; stop < 30; ++stop) {
            QWidget *focused = press(key);
            ASSERT_TRUE(focused == &chat.window || picker->isAncestorOf(focused))
                << (key == Qt::Key_Tab ? "Tab" : "Backtab") << " stops behind the picker, at "
                << qPrintable(focused ? focused->objectName() : QStringLiteral("nothing"));
            reachedDone = reachedDone || focused == doneButton;
        }
        EXPECT_TRUE(reachedDone) << "the picker's \"Velg dato\" is out of reach";
    }

    for (int tab = 0; tab < 30 && chat.window.focusWidget() != doneButton; ++tab)
        press(Qt::Key_Tab);
    ASSERT_EQ(chat.window.focusWidget(), doneButton);
    chat.shot(QStringLiteral("tab-marks-velg-dato"));
    press(Qt::Key_Return);
    ASSERT_TRUE(chat.waitFor([&] { return !chat.screen->presentedViewController() && chat.transcript().size() >= 3; }))
        << qPrintable(chat.transcript().join('\n'));
    EXPECT_EQ(chat.transcript().mid(0, 3),
              (QStringList{QStringLiteral("bot: Når skjedde skaden?"), QStringLiteral("customer: En annen dag"),
                           QStringLiteral("bot: Takk! Da noterer jeg at skaden skjedde {incidentDate}.")}))
        << qPrintable(chat.transcript().join('\n'));
    EXPECT_EQ(chat.screen->navigationController()->topViewController(), chat.screen.data()) << "the chat was left";
}
