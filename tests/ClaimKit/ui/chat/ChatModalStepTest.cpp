#include "ChatScreenDriver.h"

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

using namespace ck;
using chatui::ChatScreenDriver;

// "En annen dag" opens the date step over the chat; cancelling it brings the question's answers
// back so the customer can choose again, and picking a date goes on with that date.
TEST(ChatModalStep, CancelledDateStepRewindsAndAConfirmedOneGoesOn)
{
    ChatScreenDriver chat(std::make_shared<chatui::SharedClaimSteps>(), QStringLiteral("modal"));
    ChatController &controller = *chat.screen->chatController();
    ASSERT_TRUE(chat.waitFor([&] { return chat.answerButton(QStringLiteral("q1-a2")) != nullptr; }));
    const ChatEventPtr question = controller.currentEvent();
    ASSERT_TRUE(question);
    ASSERT_TRUE(chat.answer(QStringLiteral("q1-a2")));
    auto cancelButton = [&] { return chat.window.findChild<QAbstractButton *>(QStringLiteral("cancelButton")); };
    ASSERT_TRUE(chat.waitFor([&] { return cancelButton() && cancelButton()->isVisible(); }));
    // The picker has slid up over the chat.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto *presented = chat.screen->presentedViewController();
        return presented && presented->viewIfLoaded() && presented->viewIfLoaded()->mapTo(&chat.window, QPoint(0, 0)).y() <= 0;
    }, 5000));
    chat.shot(QStringLiteral("date-step-open"));
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return !chat.screen->presentedViewController(); }));
    // Back at the question: it is the current step again, no answer bubble, the answers offered again.
    EXPECT_EQ(controller.currentEvent(), question);
    EXPECT_EQ(chat.transcript(), QStringList{QStringLiteral("bot: Når skjedde skaden?")});
    ASSERT_TRUE(chat.waitFor([&] { return chat.answerButton(QStringLiteral("q1-a2")) != nullptr; }));
    EXPECT_EQ(ck::alpha(chat.table().tableFooterView()), 1.0);
    chat.shot(QStringLiteral("after-cancel"));

    ASSERT_TRUE(chat.answer(QStringLiteral("q1-a2")));
    ASSERT_TRUE(chat.waitFor([&] { return cancelButton() && cancelButton()->isVisible(); }));
    auto *done = chat.window.findChild<QAbstractButton *>(QStringLiteral("datePickerCompleteButton"));
    ASSERT_TRUE(done);
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return chat.transcript().size() >= 4; })) << qPrintable(chat.transcript().join('\n'));
    chat.settle();
    chat.shot(QStringLiteral("date-picked"));
    EXPECT_EQ(chat.transcript().mid(0, 3),
              (QStringList{QStringLiteral("bot: Når skjedde skaden?"), QStringLiteral("customer: En annen dag"),
                           QStringLiteral("bot: Takk! Da noterer jeg at skaden skjedde {incidentDate}.")}))
        << qPrintable(chat.transcript().join('\n'));
    EXPECT_TRUE(IncidentReporter::currentReporter().incidentDate().isValid());
}
