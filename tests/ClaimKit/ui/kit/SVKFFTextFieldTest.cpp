/*
 * Tests the text field from its layout to the calls it makes while a customer types. Keystrokes
 * and pastes go to the inner QLineEdit, and a recording delegate writes each call down as a line
 * of text, so a test can compare both the calls and their order. For an accepted change that order
 * is validation, then the question whether the change may happen, then the notice that the text
 * was edited. Text set in code takes none of these steps. The fixture's window has to be active
 * before a test moves the focus.
 */
#include "ClaimKit/core/Validation.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/kit/ViewLayer.h"

#include "Screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ck;

namespace svkfftextfieldtest {

// Records what the field reports, one line a call.
class RecordingDelegate : public SVKFFTextFieldDelegate {
public:
    void textFieldDidBeginEditing(SVKFFTextField &) override { calls << QStringLiteral("begin"); }
    void textFieldDidEndEditing(SVKFFTextField &) override { calls << QStringLiteral("end"); }
    // The range counts in the text before the change: typing at the end of "12" gives "change
    // 2,0", and deleting the last character of "123" gives "change 2,1" with an empty replacement.
    bool textFieldShouldChangeCharactersInRange(SVKFFTextField &, TextRange range, const QString &replacement) override
    {
        calls << QStringLiteral("change %1,%2 '%3'").arg(range.location).arg(range.length).arg(replacement);
        return allowChanges;
    }
    bool textFieldShouldClear(SVKFFTextField &) override
    {
        calls << QStringLiteral("clear?");
        return true;
    }
    // The input is the text as it would stand after the change, not the text now in the field.
    void textFieldValidationChanged(SVKFFTextField &, bool valid, const QString &input, const StringValidateable &) override
    {
        calls << QStringLiteral("%1 '%2'").arg(valid ? QStringLiteral("valid") : QStringLiteral("invalid"), input);
    }
    // Comes after the change, so the text read here already holds it.
    void textFieldEditingChanged(QLineEdit &field) override { calls << QStringLiteral("edited '%1'").arg(field.text()); }
    bool textFieldShouldReturn(SVKFFTextField &) override
    {
        calls << QStringLiteral("return");
        return true;
    }

    // Empties the record as it returns it, so the next comparison sees just the calls made since.
    QStringList takeCalls() { return std::exchange(calls, {}); }
    QStringList calls;
    // The answer to the change question; a test sets it to false to refuse keystrokes.
    bool allowChanges = true;
};

// Easy to step in and out of: "123" is valid, while "12" and "1234" are not.
class ThreeDigits : public StringValidateable {
public:
    QString pattern() const override { return QStringLiteral("^[0-9]{3}$"); }
};

class SVKFFTextFieldTest : public ::testing::Test {
protected:
    SVKFFTextFieldTest()
    {
        auto *layout = new QVBoxLayout(&window);
        field = new SVKFFTextField(&window);
        // Gives the focus somewhere to go, so that a test can end editing in the field.
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        field->setDelegate(&delegate);
        field->setInputLabelText(QStringLiteral("Postnummer"));
        window.resize(390, 160);
        window.show();
        QApplication::setActiveWindow(&window);
        // Qt gives keyboard focus to widgets in the active window, so the tests that follow depend
        // on this. A constructor cannot hold a fatal assertion, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QLineEdit *inner() const { return field->inputTextField(); }
    // Sends real key events, which pass through validation and the delegate, unlike setText.
    void type(const QString &text) { QTest::keyClicks(inner(), text); }

    QWidget window;
    SVKFFTextField *field;
    QLineEdit *other;
    RecordingDelegate delegate;
};

TEST(SVKFFTextFieldLayout, AFieldMadeInCodeLoadsItsNibAndFollowsItsSize)
{
    SVKFFTextField field;
    ASSERT_NE(field.inputLabel(), nullptr);
    ASSERT_NE(field.inputTextField(), nullptr);
    EXPECT_EQ(field.currentState(), SVKFFTextField::State::Inactive);
    field.resize(300, 80);
    field.show();
    EXPECT_EQ(field.inputTextField()->width(), 300);
    field.resize(200, 80);
    EXPECT_EQ(field.inputTextField()->width(), 200);
}

// setLabelText changes just the caption on show, for instance to an error, and leaves the stored
// label text alone. Any caller that wants the message to stay must expect a refresh, such as the
// one setPlaceholder causes, to put the stored text back.
TEST(SVKFFTextFieldLayout, TheCaptionShowsTheLabelTextAgainAtTheNextRefresh)
{
    SVKFFTextField field;
    field.setInputLabelText(QStringLiteral("Registreringsnummer"));
    field.setLabelText(QStringLiteral("Ugyldig registreringsnummer"));
    EXPECT_EQ(field.inputLabel()->text(), QStringLiteral("Ugyldig registreringsnummer"));
    EXPECT_EQ(field.inputLabelText(), QStringLiteral("Registreringsnummer"));
    field.setPlaceholder(QStringLiteral("AB 12345"));
    EXPECT_EQ(field.inputLabel()->text(), QStringLiteral("Registreringsnummer"));
    EXPECT_EQ(field.inputTextField()->placeholderText(), QStringLiteral("AB 12345"));
}

TEST(SVKFFTextFieldLayout, DisablingTheFieldDisablesTheInnerField)
{
    SVKFFTextField field;
    field.setEnabled(false);
    EXPECT_FALSE(field.inputTextField()->isEnabled());
    field.setEnabled(true);
    EXPECT_TRUE(field.inputTextField()->isEnabled());
}

TEST_F(SVKFFTextFieldTest, EditingOutlinesTheFieldDarkAndLeavingRemovesTheOutline)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->currentState(), SVKFFTextField::State::Active);
    // The outline is drawn by a layer attached to the inner field, not to the outer one.
    const ViewLayer *layer = ViewLayer::find(inner());
    ASSERT_NE(layer, nullptr);
    EXPECT_DOUBLE_EQ(layer->borderWidth(), 2);
    EXPECT_EQ(layer->borderColor(), SVKFFColor::darkText());
    type(QStringLiteral("0150"));
    saveScreenshot(&window, QStringLiteral("text-field-editing"));

    // The same layer is read again afterwards: leaving sets its border width to 0 and does not
    // remove it.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(field->currentState(), SVKFFTextField::State::Inactive);
    EXPECT_DOUBLE_EQ(layer->borderWidth(), 0);
    EXPECT_EQ(delegate.calls.first(), QStringLiteral("begin"));
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("end"));
}

// "1" and "12" are invalid and let through, since a customer must pass them to reach "123". Once
// that is valid, "4" is refused. The backspace leads back to the invalid "12", which opens the
// field again, so "9" is taken and gives "129".
TEST_F(SVKFFTextFieldTest, WithTheLimitOnTypingStopsOnceTheTextIsValidUntilADeletion)
{
    field->inputValidator = std::make_shared<ThreeDigits>();
    field->limmitsTextInTextFieldToValidValidation = true;
    field->becomeFirstResponder();
    // Throws away the "begin" call, so the lists below start with the first keystroke.
    delegate.takeCalls();

    type(QStringLiteral("1234"));
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    EXPECT_EQ(delegate.takeCalls(), (QStringList{
        QStringLiteral("invalid '1'"), QStringLiteral("change 0,0 '1'"), QStringLiteral("edited '1'"),
        QStringLiteral("invalid '12'"), QStringLiteral("change 1,0 '2'"), QStringLiteral("edited '12'"),
        QStringLiteral("valid '123'"), QStringLiteral("change 2,0 '3'"), QStringLiteral("edited '123'"),
        // the fourth keystroke is refused without a word to the delegate
    }));

    QTest::keyClick(inner(), Qt::Key_Backspace);
    EXPECT_EQ(delegate.takeCalls(), (QStringList{QStringLiteral("invalid '12'"), QStringLiteral("change 2,1 ''"),
                                                 QStringLiteral("edited '12'")}));
    type(QStringLiteral("9"));
    EXPECT_EQ(field->text(), QStringLiteral("129"));
}

TEST_F(SVKFFTextFieldTest, WithTheLimitOffEveryKeystrokeIsReportedAndPassedOn)
{
    field->inputValidator = std::make_shared<ThreeDigits>();
    field->becomeFirstResponder();
    delegate.takeCalls();
    type(QStringLiteral("1234"));
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    const QStringList calls = delegate.takeCalls();
    // The filter matches substrings, so "invalid" lines count as well: one for each of "1", "12",
    // "123" and "1234".
    EXPECT_EQ(calls.filter(QStringLiteral("valid")).size(), 4);
    EXPECT_EQ(calls.filter(QStringLiteral("change")).size(), 4);
    EXPECT_TRUE(calls.contains(QStringLiteral("invalid '1234'")));

    // The delegate has the last word.
    delegate.allowChanges = false;
    type(QStringLiteral("5"));
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
}

// The field checks the text it will hold after the change, wherever the cursor stands: validating
// the current text with the keystroke appended would check a text the customer never typed.
TEST_F(SVKFFTextFieldTest, TheTextCheckedIsTheTextAfterTheChange)
{
    field->inputValidator = std::make_shared<ThreeDigits>();
    field->becomeFirstResponder();
    field->setText(QStringLiteral("1a"));
    delegate.takeCalls();

    // The cursor stands between "1" and "a", so typing "2" makes "12a"; appending it would have
    // made "1a2".
    inner()->setCursorPosition(1);
    type(QStringLiteral("2"));
    EXPECT_EQ(field->text(), QStringLiteral("12a"));
    // The first two calls are enough here, as the edited notice that follows is covered elsewhere.
    EXPECT_EQ(delegate.takeCalls().mid(0, 2), (QStringList{QStringLiteral("invalid '12a'"), QStringLiteral("change 1,0 '2'")}));

    field->setText(QStringLiteral("1x23"));
    delegate.takeCalls();
    // Selects the "x" of "1x23". Deleting it leaves "123", so a deletion can make the text valid
    // too.
    inner()->setSelection(1, 1);
    QTest::keyClick(inner(), Qt::Key_Backspace);
    EXPECT_EQ(delegate.takeCalls().mid(0, 2), (QStringList{QStringLiteral("valid '123'"), QStringLiteral("change 1,1 ''")}));

    field->setText(QStringLiteral("9"));
    delegate.takeCalls();
    // A paste is one change with the whole clipboard as its replacement: "12" put before "9" gives
    // "129".
    inner()->setCursorPosition(0);
    QApplication::clipboard()->setText(QStringLiteral("12"));
    inner()->paste();
    EXPECT_EQ(field->text(), QStringLiteral("129"));
    EXPECT_EQ(delegate.takeCalls().mid(0, 2), (QStringList{QStringLiteral("valid '129'"), QStringLiteral("change 0,0 '12'")}));
}

TEST_F(SVKFFTextFieldTest, SettingTheTextInCodeReportsAndValidatesNothing)
{
    field->inputValidator = std::make_shared<ThreeDigits>();
    field->limmitsTextInTextFieldToValidValidation = true;
    field->setText(QStringLiteral("123"));
    EXPECT_TRUE(delegate.calls.isEmpty());
    // Not marked valid by the code's text: the next keystroke is checked as usual.
    field->becomeFirstResponder();
    inner()->setCursorPosition(3);
    delegate.takeCalls();
    // Had setText marked "123" as valid, the limit would refuse this "4". It is taken instead, and
    // the result is reported as invalid.
    type(QStringLiteral("4"));
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    EXPECT_EQ(delegate.takeCalls().first(), QStringLiteral("invalid '1234'"));
}

// With no validator there are no valid or invalid lines, but the delegate is still asked before
// each change and told after it.
TEST_F(SVKFFTextFieldTest, WithoutAValidatorNothingIsReportedButEveryChangeIsAsked)
{
    field->becomeFirstResponder();
    delegate.takeCalls();
    type(QStringLiteral("ab"));
    EXPECT_EQ(delegate.takeCalls(), (QStringList{QStringLiteral("change 0,0 'a'"), QStringLiteral("edited 'a'"),
                                                 QStringLiteral("change 1,0 'b'"), QStringLiteral("edited 'ab'")}));
    QTest::keyClick(inner(), Qt::Key_Return);
    EXPECT_EQ(delegate.takeCalls(), QStringList{QStringLiteral("return")});
}

TEST_F(SVKFFTextFieldTest, TheTextStartsTenPointsInAndNoClearButtonShows)
{
    field->setText(QStringLiteral("HHH"));
    saveScreenshot(&window, QStringLiteral("text-field-text-start"));
    // Where the letters begin: the left-most dark pixel in the field's middle rows, less the space
    // the font leaves before an H. The frame's own edge is lighter than the text.
    const QImage picture = inner()->grab().toImage();
    // The picture's width stands for "nothing found", since no column can reach it; the assertion
    // after the loops relies on that.
    int inkLeft = picture.width();
    // Covers the middle half of the height, which keeps clear of the frame's top and bottom edges;
    // starting at x = 3 does the same on the left.
    for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y) {
        for (int x = 3; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 110) {
                inkLeft = std::min(inkLeft, x);
                // The scan runs from the left, so the first dark pixel in a row is that row's
                // left-most.
                break;
            }
        }
    }
    ASSERT_LT(inkLeft, picture.width());
    // An H does not start exactly at the pen position. With ink at 11 and a bearing of 1, the text
    // starts at 10.
    const qreal textStart = inkLeft - QFontMetricsF(inner()->font()).leftBearing(u'H');
    EXPECT_NEAR(textStart, kit::TextField::leftPaddingFrame.width(), 1.0);

    // The platform's field shows no clear button unless asked to, and nothing here asks.
    type(QStringLiteral("Oslo"));
    // Qt adds its clear button to a line edit as an action, so an empty list rules out that button
    // and any other.
    EXPECT_TRUE(inner()->actions().isEmpty());
    EXPECT_FALSE(inner()->isClearButtonEnabled());
}

// The validator rejects "1234" and "12345", yet both stay: with the limit off, an invalid result
// stops nothing, and there is no delegate to refuse.
TEST_F(SVKFFTextFieldTest, WithoutADelegateEveryChangeIsTaken)
{
    field->setDelegate(nullptr);
    field->inputValidator = std::make_shared<ThreeDigits>();
    field->becomeFirstResponder();
    type(QStringLiteral("12345"));
    EXPECT_EQ(field->text(), QStringLiteral("12345"));
}

TEST_F(SVKFFTextFieldTest, TenThousandCharactersAreTaken)
{
    field->inputValidator = std::make_shared<ThreeDigits>();
    field->becomeFirstResponder();
    const QString longText(10000, u'x');
    QApplication::clipboard()->setText(longText);
    inner()->paste();
    EXPECT_EQ(field->text().size(), 10000);
    // The paste is checked once as a whole, not once for each of its characters.
    EXPECT_EQ(delegate.calls.filter(QStringLiteral("invalid")).size(), 1);
}

} // namespace svkfftextfieldtest
