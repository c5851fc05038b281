/*
 * Drives platform text fields with simulated keys, edits made in code, a triggered action and
 * focus moves, and checks both the resulting text and what the delegate was told. The range
 * arithmetic is tried on its own first, on a table of texts before and after an edit. The
 * remaining tests use live fields, most of them with a Recorder that logs the questions and can
 * refuse an edit. The recorder has to be attached before the input it is meant to see, and its
 * tallies run on through a test.
 */
#include <platform/ui/TextField.h>

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

using platform::TextField;
using platform::TextRange;

namespace {

// One row of the table. The cursor is where it stands after the edit, and the range is a start and
// a length in the old text: {1, 4} in "abcdef" covers "bcde", so putting "X" there gives "aXf".
struct Change {
    QString before;
    QString after;
    int cursor;
    TextRange range;
    QString replacement;
};

class Recorder : public platform::TextFieldDelegate {
public:
    std::vector<std::pair<TextRange, QString>> asked;
    bool refuseDigits = false;
    bool allowClear = true;
    int began = 0;
    int ended = 0;
    int returned = 0;
    int changed = 0;

    bool textFieldShouldChangeCharactersInRange(TextField *, TextRange range, const QString &replacement) override
    {
        // Logged before the answer is worked out, so refused edits are in the list as well.
        asked.emplace_back(range, replacement);
        // One digit anywhere refuses the whole replacement. A deletion has an empty replacement,
        // which holds no digit, so it passes even while digits are refused.
        return !(refuseDigits && std::any_of(replacement.begin(), replacement.end(), [](QChar c) { return c.isDigit(); }));
    }
    bool textFieldShouldClear(TextField *) override { return allowClear; }
    bool textFieldShouldReturn(TextField *) override
    {
        ++returned;
        return true;
    }
    void textFieldDidBeginEditing(TextField *) override { ++began; }
    void textFieldDidEndEditing(TextField *) override { ++ended; }
    void textFieldEditingChanged(TextField *) override { ++changed; }
};

} // namespace

TEST(TextField, TheChangeIsTheRangeBeforeTheCursorAndItsReplacement)
{
    const std::vector<Change> cases = {
        {"abc", "abcd", 4, {3, 0}, "d"},           // typed at the end
        {"abc", "aXbc", 2, {1, 0}, "X"},           // typed in the middle
        {"aa", "aaa", 1, {0, 0}, "a"},             // the same letter, at the start
        {"abc", "ac", 1, {1, 1}, ""},              // backspace after "b", or delete before it
        {"abcdef", "aXf", 2, {1, 4}, "X"},         // a selection replaced
        {"", "1234 5678", 9, {0, 0}, "1234 5678"}, // pasted
        {QString::fromUtf8("a😀"), "a", 1, {1, 2}, ""}, // an emoji is two code units
        {"abc", "", 0, {0, 3}, ""},                // everything cut
    };
    for (const Change &c : cases) {
        // The two texts alone cannot tell where a repeated letter went in: "aa" to "aaa" fits
        // three places. The cursor settles it: at 1 the new letter ends there, so the range is {0,
        // 0}.
        const auto [range, replacement] = TextField::change(c.before, c.after, c.cursor);
        EXPECT_EQ(range, c.range) << c.before.toStdString() << " -> " << c.after.toStdString();
        EXPECT_EQ(replacement, c.replacement) << c.before.toStdString() << " -> " << c.after.toStdString();
    }
}

TEST(TextField, TheDelegateIsAskedBeforeEveryChangeWhereverTheCursorIs)
{
    TextField field;
    Recorder recorder;
    field.setDelegate(&recorder);
    field.show();
    QTest::keyClicks(&field, QStringLiteral("ab"));
    EXPECT_EQ(field.text(), "ab");
    ASSERT_EQ(recorder.asked.size(), 2u);
    // Asked while the text was still "a", so the "b" goes in at 1 and replaces nothing.
    EXPECT_EQ(recorder.asked[1], std::make_pair(TextRange{1, 0}, QStringLiteral("b")));
    EXPECT_EQ(recorder.changed, 2);

    field.setCursorPosition(1);
    QTest::keyClicks(&field, QStringLiteral("X"));
    EXPECT_EQ(field.text(), "aXb");
    EXPECT_EQ(recorder.asked.back(), std::make_pair(TextRange{1, 0}, QStringLiteral("X")));
    // The cursor stands at 2 in "aXb", so Backspace removes the one unit at 1 and the question
    // carries an empty replacement.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(recorder.asked.back(), std::make_pair(TextRange{1, 1}, QString()));

    recorder.refuseDigits = true;
    // Three keys, three questions: "1" and "2" are refused and "c" goes in at 1, between "a" and
    // "b". Had a refusal moved the cursor to the end, the text would read "abc".
    QTest::keyClicks(&field, QStringLiteral("1c2"));
    EXPECT_EQ(field.text(), "acb") << "refused changes leave the text as it was";

    // Set by code: not asked.
    const size_t asked = recorder.asked.size();
    field.setText(QStringLiteral("Storgata 1"));
    EXPECT_EQ(recorder.asked.size(), asked);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(recorder.returned, 1);
}

// A field that asks about the changes made in code asks about them as about the customer's, and
// a refusal keeps the text; by default code's changes pass unasked.
TEST(TextField, ChangesMadeInCodeAreAskedAboutOnlyWhenTheFieldIsToldTo)
{
    TextField field;
    Recorder recorder;
    // Refusing from the start makes the first insert telling: its digit can get in only if nobody
    // was asked.
    recorder.refuseDigits = true;
    field.setDelegate(&recorder);
    field.setText(QStringLiteral("ab"));
    field.setCursorPosition(1);
    field.insert(QStringLiteral("1"));
    EXPECT_EQ(field.text(), "a1b");
    EXPECT_TRUE(recorder.asked.empty());

    field.setAsksAboutEditsInCode(true);
    field.insert(QStringLiteral("2"));
    EXPECT_EQ(field.text(), "a1b") << "refused";
    field.insert(QStringLiteral("x"));
    EXPECT_EQ(field.text(), "a1xb");
    ASSERT_EQ(recorder.asked.size(), 2u);
    // The refused "2" is the first of the two questions. It left the cursor at 2, after "a1", so
    // "x" goes in there.
    EXPECT_EQ(recorder.asked.back(), std::make_pair(TextRange{2, 0}, QStringLiteral("x")));
}

TEST(TextField, PadsTypeOnlyTheirKeysAndTheClearButtonAsks)
{
    TextField field;
    field.setKeyboardType(TextField::KeyboardType::NumberPad);
    field.show();
    QTest::keyClicks(&field, QStringLiteral("12ab3"));
    EXPECT_EQ(field.text(), "123");
    // Changing the pad keeps the text already typed; space and plus now pass while the letter is
    // still dropped.
    field.setKeyboardType(TextField::KeyboardType::PhonePad);
    QTest::keyClicks(&field, QStringLiteral(" +x"));
    EXPECT_EQ(field.text(), "123 +");

    Recorder recorder;
    field.setDelegate(&recorder);
    field.setClearButtonShown(true);
    // Looked up by object name, so the test depends on that name staying the same.
    auto *clear = field.findChild<QAction *>(QStringLiteral("textFieldClearButton"));
    ASSERT_NE(clear, nullptr);
    recorder.allowClear = false;
    clear->trigger();
    EXPECT_EQ(field.text(), "123 +");
    recorder.allowClear = true;
    clear->trigger();
    EXPECT_EQ(field.text(), "");
}

TEST(TextField, EditingBeginsAndEndsWithFocus)
{
    QWidget window;
    auto *field = new TextField(&window);
    auto *other = new TextField(&window);
    other->move(0, 40);
    Recorder recorder;
    field->setDelegate(&recorder);
    window.show();
    window.activateWindow();
    // Qt gives keyboard focus to widgets of the active window, so nothing below means anything
    // until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(recorder.began, 1);
    other->setFocus();
    EXPECT_EQ(recorder.ended, 1);
    // True is the answer even when the field has already lost the focus.
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(recorder.ended, 1) << "resigning without focus ends nothing";
}
