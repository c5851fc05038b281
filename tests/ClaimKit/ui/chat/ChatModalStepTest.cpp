#include "ChatScreenDriver.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/chat/ModalEventViewControllerType.h"
#include "platform/ui/Storyboard.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ck;
using chatui::ChatScreenDriver;

namespace {

// The incident date step's modal screen as the chat sees it: it is handed the event, and the
// customer cancels it or picks a date. It dismisses itself, as the chat's modal screens do.
class DateStepScreen final : public platform::ViewController, public ModalEventViewControllerType {
public:
    ModalEventViewControllerTypeDelegate *delegate() const override { return m_delegate; }
    void setDelegate(ModalEventViewControllerTypeDelegate *delegate) override { m_delegate = delegate; }
    void inject(const ChatEventPtr &event) override { m_event = event; }

protected:
    void loadView() override
    {
        auto *view = new QWidget;
        auto *layout = new QVBoxLayout(view);
        auto *cancel = new QPushButton(QStringLiteral("Avbryt"), view);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        auto *done = new QPushButton(QStringLiteral("Ferdig"), view);
        done->setObjectName(QStringLiteral("doneButton"));
        layout->addWidget(cancel);
        layout->addWidget(done);
        QObject::connect(cancel, &QPushButton::clicked, this, [this] {
            auto *delegate = m_delegate;
            dismiss(true, [this, delegate] { delegate->modalEventCanceled(this); });
        });
        QObject::connect(done, &QPushButton::clicked, this, [this] {
            IncidentReporter::currentReporter().registerIncidentDate(QDateTime(QDate(2016, 5, 17), QTime(10, 0)));
            auto *delegate = m_delegate;
            const ChatEventPtr event = m_event;
            dismiss(true, [this, delegate, event] { delegate->modalEventCompleted(this, event); });
        });
        setView(view);
    }

private:
    ModalEventViewControllerTypeDelegate *m_delegate = nullptr;
    ChatEventPtr m_event;
};

} // namespace

// "En annen dag" opens the date step over the chat; cancelling it brings the question's answers
// back so the customer can choose again, and picking a date goes on with that date.
TEST(ChatModalStep, CancelledDateStepRewindsAndAConfirmedOneGoesOn)
{
    platform::Storyboard::registerStoryboard(QStringLiteral("IncidentDatePicker"), [] {
        return std::make_unique<platform::NavigationController>(std::make_unique<DateStepScreen>());
    });
    ChatScreenDriver chat(std::make_shared<chatui::SharedClaimSteps>(), QStringLiteral("modal"));
    ASSERT_TRUE(chat.answer(QStringLiteral("q1-a2")));
    auto cancelButton = [&] { return chat.window.findChild<QPushButton *>(QStringLiteral("cancelButton")); };
    ASSERT_TRUE(chat.waitFor([&] { return cancelButton() && cancelButton()->isVisible(); }));
    chat.shot(QStringLiteral("date-step-open"));
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return !chat.screen->presentedViewController(); }));
    // Back at the question: no answer bubble, the answers offered again.
    EXPECT_EQ(chat.transcript(), QStringList{QStringLiteral("bot: Når skjedde skaden?")});
    ASSERT_TRUE(chat.waitFor([&] { return chat.answerButton(QStringLiteral("q1-a2")) != nullptr; }));
    EXPECT_EQ(ck::alpha(chat.table().tableFooterView()), 1.0);
    chat.shot(QStringLiteral("after-cancel"));

    ASSERT_TRUE(chat.answer(QStringLiteral("q1-a2")));
    ASSERT_TRUE(chat.waitFor([&] { return cancelButton() && cancelButton()->isVisible(); }));
    QTest::mouseClick(chat.window.findChild<QPushButton *>(QStringLiteral("doneButton")), Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return chat.transcript().size() >= 4; })) << qPrintable(chat.transcript().join('\n'));
    chat.settle();
    chat.shot(QStringLiteral("date-picked"));
    EXPECT_EQ(chat.transcript().mid(0, 3),
              (QStringList{QStringLiteral("bot: Når skjedde skaden?"), QStringLiteral("customer: En annen dag"),
                           QStringLiteral("bot: Takk! Da noterer jeg at skaden skjedde {incidentDate}.")}))
        << qPrintable(chat.transcript().join('\n'));
    EXPECT_EQ(IncidentReporter::currentReporter().incidentDate(), QDateTime(QDate(2016, 5, 17), QTime(10, 0)));
}
