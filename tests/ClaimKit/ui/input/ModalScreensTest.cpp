/*
 * Opens the modal screens of the chat, the date and time picker and the single text input, and
 * checks what they store, what they tell their delegate and when they close. The fixture's
 * present() makes a screen through the registry from the event's content identifier, gives it the
 * delegate and the event, and shows it over the window's root controller. Answers go to the shared
 * IncidentReporter, while the recording delegate notes the outcome. Fades and dismissals follow a
 * manual clock, so the tests can look at the moments between a tap, the report and the closing.
 */
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"
#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/modal/IncidentDatePickerViewController.h"
#include "ClaimKit/ui/modal/SingleInputButtonViewController.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include "ManualClock.h"
#include "Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace ck;

namespace modalscreenstest {

// Turns each outcome into a short text such as "completed incident-date", so one list comparison
// checks the kind of call, its event, the order and that nothing else came.
class RecordingModalDelegate : public ModalEventViewControllerTypeDelegate {
public:
    void modalEventCanceled(platform::ViewController &screen) override
    {
        calls << QStringLiteral("canceled");
        // Read during the call, because the screen may be gone by the time the test looks. It
        // tells whether the delegate heard before or after the dismissal.
        stillPresented = screen.presentingViewController() != nullptr;
    }
    void modalEventCompleted(platform::ViewController &screen, const ChatEventPtr &event) override
    {
        calls << QStringLiteral("completed ") + event->id;
        stillPresented = screen.presentingViewController() != nullptr;
    }
    void modalEventFailed(platform::ViewController &, const ChatEventPtr &event, const AnyError &error) override
    {
        calls << QStringLiteral("failed ") + event->id;
        // Keeps the text and not the error, which is passed by reference and need not outlive the
        // call.
        failure = error.description();
    }
    QStringList calls;
    bool stillPresented = false;
    QString failure;
};

// A process-guide time question: the time it is asked for answers question "Q7".
ChatEventPtr timeQuestionEvent(const QString &id)
{
    // Names the same screen as the incident-date event; the difference lies in the event, whose
    // type is Time and which carries the question code that the answer is filed under.
    return std::make_shared<ProcessguideChatEvent>(id, QStringLiteral("Når skjedde det?"), QStringList(),
                                                   QStringLiteral("IncidentDatePicker"), ChatEventPresentationType::Modal, QStringLiteral("Q7"),
                                                   DataType::Time, ProcessguideQuestionControlType::TextBox, false,
                                                   true, nullptr);
}

// Fills in just what is needed to find and show a screen. The event carries no question, so a
// screen that has to answer one finds nothing to answer.
template <typename Event = ChatEvent>
ChatEventPtr modalEvent(const QString &id, const QString &storyboard)
{
    auto event = std::make_shared<Event>();
    event->id = id;
    event->contentIdentifier = storyboard;
    event->presentation = ChatEventPresentationType::Modal;
    return event;
}

// The chat's window with a screen that presents the modal one, as the chat screen does.
class ModalScreensTest : public ::testing::Test {
protected:
    ModalScreensTest()
    {
        window.resize(390, 844);
        window.setRootViewController(std::make_unique<platform::ViewController>());
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The reporter is reached through a static call and outlives the fixture, so it is
        // prepared anew for each test. Tests that store answers in a report must still create one
        // afterwards.
        IncidentReporter::currentReporter().prepareForCreatingReport(nullptr);
    }

    template <typename Screen>
    Screen *present(const ChatEventPtr &event)
    {
        // The content identifier is optional and is read without a check, so events passed in must
        // have one set.
        auto modal = ChatScreenRegistry::shared().makeModal(*event->contentIdentifier, IncidentReporter::currentReporter());
        EXPECT_TRUE(modal);
        auto *screen = dynamic_cast<Screen *>(modal->screen);
        EXPECT_NE(screen, nullptr);
        // Delegate and event are handed over before presenting, so that the screen already has its
        // mode and texts when it appears.
        screen->setDelegate(&receiver);
        screen->inject(event);
        // Ownership of the navigation controller moves to the presenter. The returned screen is a
        // plain pointer, to be used while the screen is still presented.
        window.rootViewController()->present(std::move(modal->navigation), false);
        // Runs the clock past the opening, so that a test starts from a settled screen and its own
        // steps of 0.2 s measure the closing alone.
        clock()->advance(1.0);
        return screen;
    }

    bool presented() const { return window.rootViewController()->presentedViewController() != nullptr; }
    ManualClock *clock() { return installed.clock.get(); }

    // Comes before the window for the same reason as in the other fixture: built first, destroyed
    // last.
    ManualClockInstalled installed;
    platform::Window window;
    RecordingModalDelegate receiver;
};

TEST_F(ModalScreensTest, TheDatePickerRegistersTheIncidentDateOnConfirm)
{
    auto *picker = present<IncidentDatePickerViewController>(modalEvent(QStringLiteral("incident-date"), QStringLiteral("IncidentDatePicker")));
    QTRY_VERIFY(picker->view()->isVisible());
    EXPECT_EQ(picker->datePicker()->mode(), platform::DatePicker::Mode::Date);
    EXPECT_EQ(picker->datePickerCompleteButton()->text(), QStringLiteral("Velg dato"));
    // The darkening sits behind the screen's own views.
    ASSERT_FALSE(picker->view()->children().isEmpty());
    // Qt paints sibling widgets in the order of the child list, so the first direct child is the
    // one furthest back.
    EXPECT_EQ(picker->view()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).front()->objectName(),
              QStringLiteral("dimView"));
    saveScreenshot(&window, QStringLiteral("modal-date-picker"));

    // A day in the future cannot be picked: it becomes today.
    picker->datePicker()->setDate(QDateTime::currentDateTime().addYears(3));
    // The limit on the right is read after the date was set, so a picker that fell back to the
    // current moment still passes.
    EXPECT_LE(picker->datePicker()->date(), QDateTime::currentDateTime());
    // At UTC+14, 08:35 on 3 March is 18:35 on 2 March in UTC. Storing the day by UTC would
    // therefore give the wrong date and fail the check below.
    const QDateTime chosen(QDate(2016, 3, 3), QTime(8, 35)); // the 2nd in UTC (the suite runs at UTC+14)
    picker->datePicker()->setDate(chosen);
    QTest::mouseClick(picker->datePickerCompleteButton(), Qt::LeftButton);
    EXPECT_TRUE(receiver.calls.isEmpty()) << "the delegate hears once the darkening has gone";
    // Covers the fade of the darkening but not the dismissal, so the delegate has been told while
    // the screen is still up.
    clock()->advance(0.2);
    EXPECT_EQ(receiver.calls, QStringList{QStringLiteral("completed incident-date")});
    EXPECT_TRUE(receiver.stillPresented) << "told before the dismissal starts";
    EXPECT_EQ(IncidentReporter::currentReporter().incidentDate().date(), QDate(2016, 3, 3));
    clock()->advance(1.0);
    QTRY_VERIFY(!presented());
}

TEST_F(ModalScreensTest, TheDatePickerLeavesTheScreenBehindItVisibleAndOnlyConfirmCloses)
{
    auto *picker = present<IncidentDatePickerViewController>(modalEvent(QStringLiteral("incident-date"), QStringLiteral("IncidentDatePicker")));
    QTRY_VERIFY(picker->view()->isVisible());
    // Presented over the full screen: the presenter stays in the window, appeared, and only the
    // card of the picker draws a background of its own.
    platform::ViewController *behind = window.rootViewController();
    EXPECT_TRUE(behind->view()->isVisible());
    EXPECT_TRUE(behind->isAppeared());
    EXPECT_FALSE(picker->view()->autoFillBackground());
    EXPECT_FALSE(picker->navigationController()->view()->autoFillBackground());
    EXPECT_FALSE(picker->navigationController()->navigationBar()->isVisible());
    // No way out but confirming: the picker's own buttons aside, the confirm button is the only one.
    for (QAbstractButton *button : picker->view()->findChildren<QAbstractButton *>()) {
        if (!picker->datePicker()->isAncestorOf(button)) {
            EXPECT_EQ(button, picker->datePickerCompleteButton()) << button->text().toStdString();
        }
    }
}

TEST_F(ModalScreensTest, AProcessGuideTimeQuestionIsAnsweredInHoursAndMinutes)
{
    IncidentReporter &reporter = IncidentReporter::currentReporter();
    // The answer is added to the current report, so a report must exist before the question is
    // confirmed.
    reporter.createReportWithPreparedRisc(IncidentReport::GenericCI);
    auto *picker = present<IncidentDatePickerViewController>(
        timeQuestionEvent(QStringLiteral("q7-show-time-picker")));
    QTRY_VERIFY(picker->view()->isVisible());
    EXPECT_EQ(picker->datePicker()->mode(), platform::DatePicker::Mode::Time);
    EXPECT_EQ(picker->datePickerCompleteButton()->text(), QStringLiteral("Velg tidspunkt"));
    saveScreenshot(&window, QStringLiteral("modal-time-picker"));
    // The day is there because a QDateTime needs one; the answer keeps hours and minutes, "14:35".
    // It must come out the same at whatever hour the tests run, so a time later today may not be
    // pulled back to now.
    picker->datePicker()->setDate(QDateTime(QDate::currentDate(), QTime(14, 35)));
    QTest::mouseClick(picker->datePickerCompleteButton(), Qt::LeftButton);
    clock()->advance(0.2);
    EXPECT_EQ(receiver.calls, QStringList{QStringLiteral("completed q7-show-time-picker")});
    // Checked first because back() on an empty container is undefined behaviour.
    ASSERT_FALSE(reporter.currentReport()->processGuideChoices.empty());
    const ProccessguideChoice &answer = reporter.currentReport()->processGuideChoices.back();
    EXPECT_EQ(answer.questionCode, QStringLiteral("Q7"));
    EXPECT_EQ(answer.answerValues, QStringList{QStringLiteral("14:35")});
    EXPECT_EQ(answer.controlType, ProcessguideQuestionControlType::TextBox);
    EXPECT_FALSE(answer.sequence.has_value());
}

TEST_F(ModalScreensTest, ADateQuestionWithoutAQuestionFailsAndLetsTheChatCloseTheScreen)
{
    // Apart from its id, this event equals the one that registers the incident date. With another
    // id and no question the chosen date has nowhere to go, so the screen must report a failure
    // naming the event.
    auto *picker = present<IncidentDatePickerViewController>(
        modalEvent(QStringLiteral("q1-show-event-picker"), QStringLiteral("IncidentDatePicker")));
    QTRY_VERIFY(picker->view()->isVisible());
    QTest::mouseClick(picker->datePickerCompleteButton(), Qt::LeftButton);
    clock()->advance(0.2);
    EXPECT_EQ(receiver.calls, QStringList{QStringLiteral("failed q1-show-event-picker")});
    EXPECT_TRUE(receiver.failure.contains(QStringLiteral("q1-show-event-picker")));
}

TEST_F(ModalScreensTest, TheSingleInputScreenStoresThePlateAndCompletesAfterClosing)
{
    IncidentReporter &reporter = IncidentReporter::currentReporter();
    // The kind of report matters: the plate is stored through SingleInputable, and the cast
    // further down proves that this report supports it.
    reporter.createReportWithPreparedRisc(IncidentReport::AR1000);
    auto event = modalEvent(QStringLiteral("other-party-plate"), QStringLiteral("SingleInputButton"));
    event->interfaceSettings = QMap<QString, QString>{{QStringLiteral("inputLabelText"), QStringLiteral("Motpartens registreringsnummer")},
                                                      {QStringLiteral("inputLabelPlaceholder"), QStringLiteral("AB 12345")},
                                                      {QStringLiteral("buttonText"), QStringLiteral("Registrer")}};
    auto *screen = present<SingleInputButtonViewController>(event);
    QTRY_VERIFY(screen->view()->isVisible());
    EXPECT_EQ(screen->inputTextField()->inputLabelText(), QStringLiteral("Motpartens registreringsnummer"));
    EXPECT_EQ(screen->inputTextField()->placeholder(), QStringLiteral("AB 12345"));

    // Nothing typed: the screen stays and nobody hears.
    QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
    clock()->advance(1.0);
    EXPECT_TRUE(receiver.calls.isEmpty());
    EXPECT_TRUE(presented());

    QTest::keyClicks(screen->inputTextField()->inputTextField(), QStringLiteral("ab 12345"));
    saveScreenshot(&window, QStringLiteral("modal-single-input"));
    QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
    // Looked up before the clock moves: the text is in the report as soon as the button is tapped,
    // while the delegate hears later.
    auto *kept = dynamic_cast<SingleInputable *>(reporter.currentReport().get());
    ASSERT_NE(kept, nullptr);
    // Stored exactly as typed, with lower-case letters and the space kept.
    EXPECT_EQ(kept->singleInputStore.value(QStringLiteral("Motparts_reg_nr")).toString(), QStringLiteral("ab 12345"));
    clock()->advance(1.0);
    QTRY_COMPARE(receiver.calls, QStringList{QStringLiteral("completed other-party-plate")});
    QTRY_VERIFY(!presented());
}

TEST_F(ModalScreensTest, TheSingleInputScreenCancelsBeforeClosingAndKeepsPartialTexts)
{
    auto event = modalEvent(QStringLiteral("other-party-plate"), QStringLiteral("SingleInputButton"));
    // The button text is missing, and an incomplete set is not applied in part: the label keeps
    // its default "Registreringsnummer" and does not become "Annet".
    event->interfaceSettings = QMap<QString, QString>{{QStringLiteral("inputLabelText"), QStringLiteral("Annet")},
                                                      {QStringLiteral("inputLabelPlaceholder"), QStringLiteral("X")}};
    auto *screen = present<SingleInputButtonViewController>(event);
    QTRY_VERIFY(screen->view()->isVisible());
    EXPECT_EQ(screen->inputTextField()->inputLabelText(), QStringLiteral("Registreringsnummer"));
    QTest::mouseClick(screen->dismissButton(), Qt::LeftButton);
    // Checked without advancing the clock: canceling is reported at the tap itself, and the
    // dismissal follows.
    EXPECT_EQ(receiver.calls, QStringList{QStringLiteral("canceled")});
    EXPECT_TRUE(receiver.stillPresented);
    clock()->advance(1.0);
    QTRY_VERIFY(!presented());
}

} // namespace modalscreenstest
