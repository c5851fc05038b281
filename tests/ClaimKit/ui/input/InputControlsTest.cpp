/*
 * Drives the chat's answer controls (buttons, text fields and lists) with mouse and key events in
 * a phone-sized window and checks what reaches the delegate. The fixture's show() configures a
 * ChatInputView for one control type and sizes it to its content, control() hands back the
 * concrete control inside it, and answers pile up in the receiver in order of arrival. Delayed
 * answers run on a manual clock, so they arrive when a test advances it. Focus, table layout and
 * row taps are waited for with the QTRY macros. The multiselect header and the list cell are also
 * tested alone.
 */
#include "ClaimKit/processguide/document/ProcessguideValidator.h"
#include "ClaimKit/ui/input/ButtonInputControllerView.h"
#include "ClaimKit/ui/input/ChatInputView.h"
#include "ClaimKit/ui/input/ListInputControllerView.h"
#include "ClaimKit/ui/input/ListInputMultiselectHeaderView.h"
#include "ClaimKit/ui/input/TextInputControllerView.h"
#include "ClaimKit/core/Utilities.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFCell.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "platform/ui/Alpha.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

#include "../../core/RecordingLogOutput.h"
#include "ManualClock.h"
#include "Screenshots.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace ck;

namespace inputcontrolstest {

// One call to the delegate. The value is a QVariant because its shape depends on the control: a
// string from a button or text field, a string list from a list, or an invalid variant for a
// button without a value.
struct Answer {
    ChatEventActionPtr action;
    QVariant value;
};

class RecordingInputDelegate : public ChatInputViewDelegate {
public:
    void chatInputViewDidSelect(ChatInputView &, const ChatEventActionPtr &action, const QVariant &value) override
    {
        // Nothing is filtered or merged here, so a repeated tap shows up as a second entry and the
        // size of the list alone proves that a step stayed silent.
        answers.push_back({action, value});
    }
    std::vector<Answer> answers;
};

// A question's validator as the process guides give one: whole numbers from 1 to 20.
std::shared_ptr<const ProcessguideValidator> numberValidator()
{
    // Pattern and range are separate conditions and both must hold: "25" fits the pattern but lies
    // above 20, while "+5" is in range as a number but fails the pattern.
    return std::make_shared<ProcessguideValidator>(
        QStringLiteral("RegularExpressionValidator"), QStringLiteral("^[0-9]+$"),
        ProcessguideValidatorConstraint(QStringLiteral("1"), QStringLiteral("20"), DataType::Integer),
        DataType::Integer, nullptr);
}

// A text action that returns whatever validator the test stored in check, so one class serves
// questions with and without validation.
class ValidatedTextAction final : public TextInputActionType {
public:
    // Copies the whole derived object. A clone made as the base type would lose check and the
    // question would silently stop validating; the copy shares the same immutable validator.
    ChatEventActionPtr clone() const override { return std::make_shared<ValidatedTextAction>(*this); }
    std::shared_ptr<const ProcessguideValidator> validator() const override { return check; }
    std::shared_ptr<const ProcessguideValidator> check;
};

ChatEventActionPtr textAction(const QString &id, const QString &title,
                              std::shared_ptr<const ProcessguideValidator> validator = nullptr)
{
    auto action = std::make_shared<ValidatedTextAction>();
    action->id = id;
    action->title = title;
    // A null validator is a valid choice here and means that the field takes any text, the empty
    // one included.
    action->check = std::move(validator);
    return action;
}

// The value may be an invalid QVariant, which stands for a button that answers without a value;
// the delegate is then expected to receive it still invalid.
ChatEventActionPtr buttonAction(const QString &id, const QString &title, QVariant value)
{
    return std::make_shared<ButtonInputAction>(id, title, std::nullopt, false, nullptr, std::any(), true, std::move(value));
}

ChatEventActionPtr listAction()
{
    auto action = std::make_shared<ListInputAction>();
    action->id = QStringLiteral("skadetype");
    action->title = QStringLiteral("Hva er skadet?");
    // Each pair is the text shown in the row followed by the value reported for it, so tapping row
    // 1, "Sidespeil", must answer "b" and not the text.
    action->setValues({{QStringLiteral("Frontrute"), QStringLiteral("a")},
                       {QStringLiteral("Sidespeil"), QStringLiteral("b")},
                       {QStringLiteral("Lakk"), QStringLiteral("c")}});
    return action;
}

ChatEventPtr event(bool multiselect = false)
{
    auto made = std::make_shared<ChatEvent>();
    made->id = QStringLiteral("question");
    // Decides how a list answers: false sends the tapped row at once, true collects rows until the
    // done button is tapped.
    made->isMultiselect = multiselect;
    return made;
}

// A phone-sized window with the input view at its foot, as the chat shows it.
class InputControlsTest : public ::testing::Test {
protected:
    // Must run before control() or any use of input. The view is a child of the window, which
    // therefore deletes it.
    ChatInputView *show(ChatInputControllType type, const std::vector<ChatEventActionPtr> &actions,
                        const ChatEventPtr &forEvent)
    {
        window.resize(390, 844);
        input = new ChatInputView(type, &window);
        input->resize(390, 844);
        input->setDelegate(&receiver);
        input->configure(actions, forEvent);
        // The height can be read once the actions are configured, because they decide it. With
        // three buttons it is 226, which puts the top edge at 844 - 226 = 618 and the bottom edge
        // at the foot of the window.
        const QSize size = input->intrinsicContentSize();
        input->setGeometry(0, 844 - size.height(), 390, size.height());
        window.show();
        // Qt gives keyboard focus to widgets in the active window, so without this the
        // first-responder checks in the text tests would never come true.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return input;
    }

    template <typename Control>
    Control *control() const
    {
        // The cast gives null when the view was built for another control type, which is why tests
        // assert on the result before using it.
        return qobject_cast<Control *>(input->inputControllerView()->contentView());
    }

    // Declared first, so it is built before the window and the input view and destroyed after
    // them; moving it down would change which clock they live under.
    ManualClockInstalled installed;
    QWidget window;
    ChatInputView *input = nullptr;
    RecordingInputDelegate receiver;
};

TEST_F(InputControlsTest, AButtonReportsItsActionAndValueOnEveryTap)
{
    show(ChatInputControllType::ButtonInput,
         {buttonAction(QStringLiteral("yes"), QStringLiteral("Ja, det stemmer"), QStringLiteral("1")),
          buttonAction(QStringLiteral("no"), QStringLiteral("Nei"), QVariant()),
          std::make_shared<ChatEventAction>()},
         event());
    auto *buttons = control<ButtonInputControllerView>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->buttons().size(), 3u);
    // Three buttons take 226 and one takes 118, so each further button adds (226 - 118) / 2 = 54.
    // The plain third action is counted too, since it gets a button.
    EXPECT_EQ(input->intrinsicContentSize().height(), 226);
    saveScreenshot(&window, QStringLiteral("input-buttons"));

    auto *yes = buttons->findChild<platform::Button *>(QStringLiteral("actionButton-yes"));
    ASSERT_NE(yes, nullptr);
    // Two taps on the same button must give two answers: the control does not lock itself after
    // the first. That puts "yes" at indexes 0 and 1 and "no" at index 2.
    QTest::mouseClick(yes, Qt::LeftButton);
    QTest::mouseClick(yes, Qt::LeftButton);
    QTest::mouseClick(buttons->findChild<platform::Button *>(QStringLiteral("actionButton-no")), Qt::LeftButton);
    // A plain action's button shows, but its tap answers nothing.
    QTest::mouseClick(buttons->buttons()[2], Qt::LeftButton);
    ASSERT_EQ(receiver.answers.size(), 3u);
    EXPECT_EQ(receiver.answers[0].action->id, QStringLiteral("yes"));
    EXPECT_EQ(receiver.answers[1].value.toString(), QStringLiteral("1"));
    EXPECT_EQ(receiver.answers[2].action->id, QStringLiteral("no"));
    // The missing value must stay an invalid variant, so that a receiver can tell it from an empty
    // string.
    EXPECT_FALSE(receiver.answers[2].value.isValid());

    // Configured again, only the new buttons stay.
    buttons->configure({buttonAction(QStringLiteral("ok"), QStringLiteral("OK"), QStringLiteral("ok"))}, event());
    EXPECT_EQ(buttons->buttons().size(), 1u);
    EXPECT_EQ(buttons->intrinsicContentSize().height(), 118);
    // Taking the last button away leaves a height of 60, not 0: the control keeps its own margins
    // when it is empty.
    buttons->removeActionButtons();
    EXPECT_EQ(buttons->intrinsicContentSize().height(), 60);
}

TEST_F(InputControlsTest, AButtonAVisibilityRuleHidGetsNoButtonAndNoAnswer)
{
    ChatEventActionPtr hidden = buttonAction(QStringLiteral("q2:b"), QStringLiteral("Nei"), QStringLiteral("NEI"));
    // Set before show(), because show() configures the control straight away and the buttons are
    // made from what the actions say at that moment.
    hidden->setVisible(false);
    show(ChatInputControllType::ButtonInput,
         {buttonAction(QStringLiteral("q2:a"), QStringLiteral("Ja"), QStringLiteral("JA")), hidden}, event());
    auto *buttons = control<ButtonInputControllerView>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->buttons().size(), 1u);
    EXPECT_EQ(buttons->buttons()[0]->objectName(), QStringLiteral("actionButton-q2:a"));
    // Looks in the widget tree as well as in buttons(), so a button that was created and merely
    // hidden would also fail the test.
    EXPECT_FALSE(buttons->findChild<platform::Button *>(QStringLiteral("actionButton-q2:b")));
    // Sized for the one button it shows.
    EXPECT_EQ(input->intrinsicContentSize().height(), 118);
    QTest::mouseClick(buttons->buttons()[0], Qt::LeftButton);
    ASSERT_EQ(receiver.answers.size(), 1u);
    EXPECT_EQ(receiver.answers[0].value.toString(), QStringLiteral("JA"));
}

// The box around the title's ink: the pixels darker than the buttons' light border and background.
QRect titleInk(QWidget *button)
{
    // Measures what is really painted, not what the layout claims. The picture is in device pixels
    // and callers compare it with widget units, so the two agree at a device pixel ratio of 1.
    const QImage picture = button->grab().toImage();
    // Starts as a null rectangle, and uniting that with another gives the other one, so the first
    // dark pixel sets the box without pulling in the corner (0, 0). If no pixel is dark it stays
    // empty, which callers must check before using its edges.
    QRect ink;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 150)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

TEST_F(InputControlsTest, ALongTitleShrinksToFitTheButtonInsteadOfBeingCutOff)
{
    const QString longTitle = QStringLiteral("Ja, jeg vil gjerne at dere bestiller bilberging til meg med en gang, takk");
    show(ChatInputControllType::ButtonInput,
         {buttonAction(QStringLiteral("short"), QStringLiteral("Ja, jeg"), QStringLiteral("1")),
          buttonAction(QStringLiteral("long"), longTitle, QStringLiteral("2"))},
         event());
    auto *buttons = control<ButtonInputControllerView>();
    ASSERT_NE(buttons, nullptr);
    auto *shortButton = buttons->findChild<platform::Button *>(QStringLiteral("actionButton-short"));
    auto *longButton = buttons->findChild<platform::Button *>(QStringLiteral("actionButton-long"));
    ASSERT_TRUE(shortButton && longButton);
    saveScreenshot(&window, QStringLiteral("input-buttons-long-title"));

    const QRect shortInk = titleInk(shortButton);
    const QRect longInk = titleInk(longButton);
    ASSERT_FALSE(shortInk.isEmpty());
    ASSERT_FALSE(longInk.isEmpty());
    // The whole title fits between the button's paddings...
    const int padding = int(kit::PrimaryButton::titleSidePadding);
    // Both sides allow one pixel of slack. On the right it is hidden in QRect::right(), which is
    // the last column inside the box: a title filling the space exactly ends at width - padding -
    // 1, so <= width - padding lets it reach one column further.
    EXPECT_GE(longInk.left(), padding - 1);
    EXPECT_LE(longInk.right(), longButton->width() - padding);
    // The ink alone would also lie between the paddings if the end of the title were cut off.
    // Measuring the full text in the font the button draws with shows that nothing had to be
    // dropped.
    EXPECT_LE(QFontMetricsF(longButton->titleFont()).horizontalAdvance(longTitle), longButton->width() - 2 * padding);
    // ...because its letters are smaller: both titles start "Ja, jeg", so the same font would give
    // the same height from the top of the J to the foot of the j.
    EXPECT_LT(longInk.height(), shortInk.height() * 0.8);
    EXPECT_EQ(shortButton->titleFont(), shortButton->font()) << "a title that fits keeps its size";
}

TEST_F(InputControlsTest, TheTextControlHoldsBackAFailingAnswerAndSendsAPassingOne)
{
    // The button action comes first on purpose: the text control must skip it and still tie its
    // first field to the "count" action.
    show(ChatInputControllType::TextInput,
         {buttonAction(QStringLiteral("skip"), QStringLiteral("Hopp over"), QVariant()),
          textAction(QStringLiteral("count"), QStringLiteral("Hvor mange personer var involvert?"),
                     numberValidator())},
         event());
    auto *text = control<TextInputControllerView>();
    ASSERT_NE(text, nullptr);
    // Only the text action gets a row.
    ASSERT_EQ(text->textFields().size(), 1u);
    EXPECT_EQ(input->intrinsicContentSize().height(), 144);
    SVKFFTextField *field = text->textFields().front();
    // The field takes the keyboard by itself once shown, but focus arrives through the event loop,
    // so it has to be waited for before typing.
    QTRY_VERIFY(field->isFirstResponder());
    QLineEdit *line = field->inputTextField();

    // Validation runs on each keystroke: "2" alone is in range, and the following "5" makes 25,
    // which turns the flag to false before Return is pressed.
    QTest::keyClicks(line, QStringLiteral("25"));
    EXPECT_FALSE(field->inputValidated);
    QTest::keyClick(line, Qt::Key_Return);
    // A refused Return replaces the field's label with the error text and leaves the keyboard in
    // place, so the user can correct the number at once.
    EXPECT_EQ(field->labelText(), QStringLiteral("Tallet er ikke gyldig. Prøv igjen."));
    EXPECT_TRUE(field->isFirstResponder());
    // Goes past the 0.7 s that an accepted answer waits, so an answer queued by mistake would have
    // arrived by now.
    installed.clock->advance(1.0);
    EXPECT_TRUE(receiver.answers.empty());
    saveScreenshot(&window, QStringLiteral("input-text-refused"));

    // The typed character counts where the cursor stands: "1" then "2" in front reads 21, out
    // of range, though "12" would pass.
    line->clear();
    QTest::keyClicks(line, QStringLiteral("1"));
    EXPECT_TRUE(field->inputValidated);
    QTest::keyClick(line, Qt::Key_Home);
    QTest::keyClicks(line, QStringLiteral("2"));
    EXPECT_EQ(field->text(), QStringLiteral("21"));
    EXPECT_FALSE(field->inputValidated);
    // After Home and "2" the cursor stands between the two digits, so Delete removes the "1"
    // behind it and leaves "2". Deleting must validate again, just as typing does, or the flag
    // would still be false from "21".
    QTest::keyClick(line, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("2"));
    EXPECT_TRUE(field->inputValidated);

    QTest::keyClick(line, Qt::Key_Return);
    // Accepting gives the keyboard up at once, although the answer itself is still waiting for the
    // clock.
    EXPECT_FALSE(field->isFirstResponder());
    // The answer leaves 0.7 s after Return, with the text as it is then.
    installed.clock->advance(0.6);
    EXPECT_TRUE(receiver.answers.empty());
    // Together with the 0.6 s above this makes 0.7 s, so the two steps pin the delay from both
    // sides: not yet sent at 0.6, sent at 0.7.
    installed.clock->advance(0.1);
    ASSERT_EQ(receiver.answers.size(), 1u);
    EXPECT_EQ(receiver.answers[0].action->id, QStringLiteral("count"));
    EXPECT_EQ(receiver.answers[0].value.toString(), QStringLiteral("2"));
    saveScreenshot(&window, QStringLiteral("input-text-sent"));
}

// Each keystroke in a whole-number field writes how the number stands: no number, out of range,
// or valid and in range; a number in range that the pattern refuses writes nothing.
TEST_F(InputControlsTest, TheTextControlLogsHowATypedNumberStands)
{
    show(ChatInputControllType::TextInput,
         {textAction(QStringLiteral("count"), QStringLiteral("Hvor mange personer var involvert?"), numberValidator())},
         event());
    auto *text = control<TextInputControllerView>();
    ASSERT_NE(text, nullptr);
    SVKFFTextField *field = text->textFields().front();
    QTRY_VERIFY(field->isFirstResponder());
    QLineEdit *line = field->inputTextField();

    const QString notANumber = QStringLiteral("Unable to convert input to value for range check");
    const QString outOfRange = QStringLiteral(">>>>>>>>>  Input value not in range");
    const QString inRange = QStringLiteral("Input value valid and in range");
    // One typed text with the log lines it must cause, in order, and the state of the field after
    // the last character.
    struct Case {
        QString typed;
        QStringList lines; // one for each keystroke that writes one
        bool validated;
    };
    // For "25" the first keystroke reads 2 and logs the in-range line, then the second reads 25
    // and logs the out-of-range line, hence two lines for one case.
    const Case cases[] = {
        {QStringLiteral("5"), {inRange}, true},
        {QStringLiteral("25"), {inRange, outOfRange}, false},
        {QStringLiteral("x"), {notANumber}, false},
        // "+" is no number; "+5" is 5, in range, but the pattern takes digits only.
        {QStringLiteral("+5"), {notANumber}, false},
    };
    // The logger's outputs are shared by the whole process, so they are kept here and put back at
    // the end; otherwise later tests would go on writing to this test's recorders.
    const std::vector<Logger::Output> outputs = Logger::outputs();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Emptied before the recorder goes in, so that a line caused by the clearing itself is not
        // counted for the next case.
        line->clear();
        const auto log = RecordingLogOutput::install();
        QTest::keyClicks(line, c.typed);
        EXPECT_EQ(field->inputValidated, c.validated);
        // Joining the lines compares their number, order and text in one go and prints the full
        // sequence when they differ.
        EXPECT_EQ(log->messages(LogLevel::Debug).join(u'|').toStdString(), c.lines.join(u'|').toStdString());
        for (const RecordingLogOutput::Line &written : log->lines())
            EXPECT_TRUE(written.prefix.contains(QLatin1String("rangeValidator(_:processguideValidator:isValid:)")))
                << qPrintable(written.prefix);
    }
    // Removing comes first, so the recorders go away and the kept outputs are not registered
    // twice.
    Logger::removeAllOutputsForTesting();
    for (const Logger::Output &output : outputs)
        Logger::addOutput(output);
}

TEST_F(InputControlsTest, ADateAndTimeQuestionWithAValidatorTakesARealDateAndRefusesAnImpossibleOne)
{
    // There is no range constraint, so what refuses an impossible day is the check that goes with
    // the DateTime type, on top of the pattern.
    auto validator = std::make_shared<ProcessguideValidator>(
        QStringLiteral("DateValidator"), QStringLiteral("^[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}$"), std::nullopt,
        DataType::DateTime, nullptr);
    show(ChatInputControllType::TextInput, {textAction(QStringLiteral("when"), QStringLiteral("Når skjedde det?"), validator)},
         event());
    auto *text = control<TextInputControllerView>();
    ASSERT_NE(text, nullptr);
    SVKFFTextField *field = text->textFields().front();
    QTRY_VERIFY(field->isFirstResponder());
    QLineEdit *line = field->inputTextField();

    // The pattern fits, but there is no 31 February.
    QTest::keyClicks(line, QStringLiteral("31.02.2016 10:15"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(field->labelText(), QStringLiteral("Datoen er ikke gyldig. Prøv igjen."));
    installed.clock->advance(1.0);
    EXPECT_TRUE(receiver.answers.empty());

    line->clear();
    // 2016 is a leap year, so 29 February exists. It shows that the day is checked against its
    // year and not against a fixed 28 days.
    QTest::keyClicks(line, QStringLiteral("29.02.2016 23:05"));
    EXPECT_TRUE(field->inputValidated);
    QTest::keyClick(line, Qt::Key_Return);
    installed.clock->advance(1.0);
    ASSERT_EQ(receiver.answers.size(), 1u);
    EXPECT_EQ(receiver.answers[0].action->id, QStringLiteral("when"));
    EXPECT_EQ(receiver.answers[0].value.toString(), QStringLiteral("29.02.2016 23:05"));
}

TEST_F(InputControlsTest, TextWithoutAValidatorIsSentAsTyped)
{
    show(ChatInputControllType::TextInput,
         {textAction(QStringLiteral("plate"), QStringLiteral("Registreringsnummer")),
          textAction(QStringLiteral("note"), QStringLiteral("Beskriv skaden"))},
         event());
    auto *text = control<TextInputControllerView>();
    ASSERT_EQ(text->textFields().size(), 2u);
    // One row takes 144 and two take 220, so a row adds 76.
    EXPECT_EQ(input->intrinsicContentSize().height(), 220);
    SVKFFTextField *first = text->textFields()[0];
    SVKFFTextField *second = text->textFields()[1];
    QTRY_VERIFY(first->isFirstResponder());

    // Moving to the second row keeps the keyboard there through later layout passes.
    QTest::mouseClick(second->inputTextField(), Qt::LeftButton);
    QTRY_VERIFY(second->isFirstResponder());
    // One pixel more forces a new layout pass. If the control gave the first row the keyboard on
    // each pass and not just once, the user's choice of row would be undone here.
    input->resize(390, input->height() + 1);
    QApplication::processEvents();
    EXPECT_TRUE(second->isFirstResponder());

    // A very long answer: 10,000 characters go through whole.
    const QString longText(10000, QLatin1Char('x'));
    // Set in code and not typed, yet it must be sent all the same, because the answer is read from
    // the field when it leaves.
    second->setText(longText);
    saveScreenshot(&window, QStringLiteral("input-text-two-rows"));
    QTest::keyClick(second->inputTextField(), Qt::Key_Return);
    installed.clock->advance(0.7);
    ASSERT_EQ(receiver.answers.size(), 1u);
    EXPECT_EQ(receiver.answers[0].action->id, QStringLiteral("note"));
    EXPECT_EQ(receiver.answers[0].value.toString(), longText);

    // An empty first row is accepted too: no validator, no constraints.
    QTest::keyClick(first->inputTextField(), Qt::Key_Return);
    installed.clock->advance(0.7);
    ASSERT_EQ(receiver.answers.size(), 2u);
    EXPECT_EQ(receiver.answers[1].value.toString(), QString());
}

TEST_F(InputControlsTest, ASingleChoiceListAnswersWithTheTappedRow)
{
    show(ChatInputControllType::ListInput, {listAction()}, event(false));
    auto *list = control<ListInputControllerView>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isMultiselect());
    EXPECT_FALSE(list->multiselectHeaderView()->isVisible());
    saveScreenshot(&window, QStringLiteral("input-list-single"));

    platform::TableView *table = list->valuesTableView();
    // Cells exist once the table has laid out its rows, and cellForRow() can return null before
    // that, so the test waits before casting and clicking.
    QTRY_VERIFY(table->cellForRow(platform::IndexPath::forRow(1)) != nullptr);
    auto *cell = qobject_cast<SVKFFCell *>(table->cellForRow(platform::IndexPath::forRow(1)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("Sidespeil"));
    QTest::mouseClick(cell, Qt::LeftButton);
    QTRY_COMPARE(receiver.answers.size(), 1u);
    EXPECT_EQ(receiver.answers[0].action->id, QStringLiteral("skadetype"));
    // A single choice is still reported as a list, with one entry, so receivers handle both kinds
    // of list question alike.
    EXPECT_EQ(receiver.answers[0].value.toStringList(), QStringList{QStringLiteral("b")});
    // The way back from value to text: the action finds "b" among its values and gives the row's
    // title, which is what a person should read.
    EXPECT_EQ(receiver.answers[0].action->answerText(receiver.answers[0].value), QStringLiteral("Sidespeil"));

    QTest::mouseClick(table->cellForRow(platform::IndexPath::forRow(2)), Qt::LeftButton);
    QTRY_COMPARE(receiver.answers.size(), 2u);
    // The second tap replaces the first choice. Were the selection kept, this would be "b" and
    // "c".
    EXPECT_EQ(receiver.answers[1].value.toStringList(), QStringList{QStringLiteral("c")});
}

TEST_F(InputControlsTest, AMultipleChoiceListEnablesDoneWhileARowIsSelected)
{
    show(ChatInputControllType::ListInput, {listAction()}, event(true));
    auto *list = control<ListInputControllerView>();
    ASSERT_TRUE(list->isMultiselect());
    SVKFFPrimaryButton *done = list->multiselectHeaderView()->doneButton();
    EXPECT_FALSE(done->isEnabled());
    EXPECT_DOUBLE_EQ(platform::alpha(done), 0.3);

    platform::TableView *table = list->valuesTableView();
    QTRY_VERIFY(table->cellForRow(platform::IndexPath::forRow(2)) != nullptr);
    QTest::mouseClick(table->cellForRow(platform::IndexPath::forRow(2)), Qt::LeftButton);
    QTRY_VERIFY(done->isEnabled());
    EXPECT_DOUBLE_EQ(platform::alpha(done), 1.0);
    // A second tap on a selected row takes it out again, and with no row left the done button must
    // go back to disabled.
    QTest::mouseClick(table->cellForRow(platform::IndexPath::forRow(2)), Qt::LeftButton);
    QTRY_VERIFY(!done->isEnabled());

    QTest::mouseClick(table->cellForRow(platform::IndexPath::forRow(0)), Qt::LeftButton);
    QTest::mouseClick(table->cellForRow(platform::IndexPath::forRow(2)), Qt::LeftButton);
    QTRY_VERIFY(done->isEnabled());
    EXPECT_TRUE(receiver.answers.empty());
    saveScreenshot(&window, QStringLiteral("input-list-multiple"));
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_EQ(receiver.answers.size(), 1u);
    // The rows were tapped from top to bottom, so the expected order fits both the order of
    // tapping and the order in the table; the test does not settle which one counts.
    EXPECT_EQ(receiver.answers[0].value.toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

// The list looks at the first action alone. With a button in front, the list action behind it is
// not searched for, so there are no rows to tap.
TEST_F(InputControlsTest, AListWithoutAListActionFirstShowsNothingAndNeverAnswers)
{
    show(ChatInputControllType::ListInput,
         {buttonAction(QStringLiteral("yes"), QStringLiteral("Ja"), QStringLiteral("1")), listAction()}, event(false));
    auto *list = control<ListInputControllerView>();
    EXPECT_EQ(list->valuesTableView()->numberOfRowsInSection(0), 0);
    // With no rows the height is a fixed 18 plus whatever the empty table reports, so the table's
    // own size is read and not assumed to be 0.
    EXPECT_EQ(input->intrinsicContentSize().height(), 18 + int(list->valuesTableView()->contentSize().height()));
}

TEST(ListInputMultiselectHeaderView, TheDoneButtonFollowsItsEnabledFlag)
{
    ListInputMultiselectHeaderView header;
    int taps = 0;
    // Called before a callback is set: it must return quietly, since calling an empty
    // std::function throws. It also adds nothing to the count, which ends at 1.
    header.doneButtonTapped();
    header.onDoneButtonTapped = [&taps] { ++taps; };
    header.doneButtonEnabled(false);
    // Repeated to show that the opacity is set and not multiplied; fading twice would give 0.3 *
    // 0.3 = 0.09.
    header.doneButtonEnabled(false);
    EXPECT_FALSE(header.doneButton()->isEnabled());
    EXPECT_DOUBLE_EQ(platform::alpha(header.doneButton()), 0.3);
    header.doneButtonEnabled(true);
    EXPECT_DOUBLE_EQ(platform::alpha(header.doneButton()), 1.0);
    header.doneButtonTapped();
    EXPECT_EQ(taps, 1);
}

TEST(SVKFFCell, ARecordFillsTheLabelsAndTheMarkFollowsSelection)
{
    SVKFFCell cell;
    cell.setDataSource(std::make_shared<SVKFFCellWorkshopDataSource>(QStringLiteral("Bilverksted AS"),
                                                                     QStringLiteral("Storgata 1"), QStringLiteral("2,4 km")));
    EXPECT_EQ(cell.valueLabel()->text(), QStringLiteral("2,4 km"));
    // The same cell gets a new record, as happens when a table reuses cells. Missing fields must
    // empty their labels, or "2,4 km" from the first workshop would stay beside the second.
    cell.setDataSource(std::make_shared<SVKFFCellWorkshopDataSource>(QStringLiteral("Dekk og felg"), std::nullopt,
                                                                     std::nullopt));
    EXPECT_EQ(cell.titleLabel()->text(), QStringLiteral("Dekk og felg"));
    EXPECT_TRUE(cell.subtitleLabel()->text().isEmpty());
    EXPECT_TRUE(cell.valueLabel()->text().isEmpty());
    // Without a record the texts stay.
    cell.setDataSource(nullptr);
    EXPECT_EQ(cell.titleLabel()->text(), QStringLiteral("Dekk og felg"));
    cell.setSelected(true);
    EXPECT_EQ(cell.selectionImageView()->image(), imageInFrameworkWithNamed(QStringLiteral("radio-checked")));
    cell.setSelected(false);
    EXPECT_EQ(cell.selectionImageView()->image(), imageInFrameworkWithNamed(QStringLiteral("radio-unchecked")));
}

} // namespace inputcontrolstest
