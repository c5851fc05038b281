// A guide from the back end that the chat could not ask as it stands: what the check leaves out.
#include "GuideFixtures.h"
#include "../core/QtPrinters.h"

#include "ClaimKit/processguide/document/ProcessguideCheck.h"

#include <gtest/gtest.h>

using namespace ck;
using namespace guidetest;

namespace {

// The object must be readable as a guide, since the result is dereferenced. Reading comes first,
// so the check sees what fromJson accepted.
ProcessguideCheck checked(const QJsonObject &object)
{
    const auto guide = Processguide::fromJson(object);
    EXPECT_TRUE(guide);
    return ProcessguideCheck::of(*guide);
}

// Lists the codes of all groups in order, without the columns inside a grid question; those are
// compared separately.
QStringList questionCodes(const Processguide &guide)
{
    QStringList codes;
    for (const auto &group : guide.visualGroups) {
        for (const auto &q : group.questions)
            codes << q.code;
    }
    return codes;
}

QJsonObject grid(const QString &code, const QJsonArray &columns)
{
    return question(code, "Grid", "String", {{"questions", columns}});
}

} // namespace

// A question is left out for an empty code, for a code used earlier in the guide, or for being a
// grid with no usable column. A grid that keeps at least one column stays with the columns that
// can be asked.
TEST(ProcessguideCheck, QuestionsTheChatCannotAskAreLeftOut)
{
    QJsonObject noCode = radio("", {"a"});
    const QJsonObject dropDownWithout = question("KATEGORI", "DropDown");
    const ProcessguideCheck check = checked(guide(
        {group("A", 1, {radio("q1", {"a"}), noCode, radio("q1", {"b"}), grid("g-none", {}), grid("g-useless", {radio("r", {"a"}), dropDownWithout}),
                        grid("g", {question("TEKST", "TextBox"), dropDownWithout, question("OK", "CheckBox")})}),
         group("B", 2, {radio("q1", {"c"}), question("q2", "TextBox")})}));
    // Codes are unique across the whole guide, not per group: the q1 of group B goes as well,
    // because group A already has one.
    EXPECT_EQ(questionCodes(check.guide), (QStringList{"q1", "g", "q2"}));
    // The first q1 stays, with its own alternative.
    EXPECT_EQ(check.guide.visualGroups[0].questions[0].alternatives->front().code, "a");
    QStringList columns;
    for (const auto &column : *check.guide.visualGroups[0].questions[1].questions)
        columns << column.code;
    EXPECT_EQ(columns, (QStringList{"TEKST", "OK"}));
    // Eight entries: the question without code, the second q1, g-none, g-useless with its two
    // columns, the drop-down column of g, and the q1 of group B.
    EXPECT_EQ(check.leftOut.size(), 8) << qPrintable(check.leftOut.join('\n'));
}

TEST(ProcessguideCheck, ValidatorsThatDoNotCompileAreLeftOut)
{
    // "((" is no valid regular expression. The third validator has it too but stays, because the
    // pattern matters just for the RegularExpressionValidator type.
    const QJsonArray validators{QJsonObject{{"type", "RegularExpressionValidator"}, {"pattern", "(("}},
                                QJsonObject{{"type", "RegularExpressionValidator"}, {"pattern", "^[0-9]+$"}},
                                QJsonObject{{"type", "PersonnummerValidator"}, {"pattern", "(("}}};
    const ProcessguideCheck check = checked(guide1(
        {question("q1", "TextBox", "String", {{"validators", validators}}),
         grid("g", {question("c", "TextBox", "String", {{"validators", validators}})})}));
    const auto &q1 = check.guide.visualGroups[0].questions[0];
    ASSERT_EQ(q1.validators->size(), 2u);
    EXPECT_EQ(q1.validators->at(0).pattern(), "^[0-9]+$");
    EXPECT_EQ(q1.validators->at(1).type(), "PersonnummerValidator");
    // The columns of a grid get the same treatment as ordinary questions.
    EXPECT_EQ(check.guide.visualGroups[0].questions[1].questions->front().validators->size(), 2u);
}

TEST(ProcessguideCheck, RulesNamingMissingQuestionsOrClosingACycle)
{
    // One of the two controls exists, so the rule can still be triggered; it is kept with that
    // control alone.
    QJsonObject twoSources = rule(true, "q1", {"a"}, "q3");
    twoSources["fromControls"] = QJsonArray{QJsonObject{{"code", "q1"}, {"triggerValues", QJsonArray{"a"}}},
                                            QJsonObject{{"code", "finnes-ikke"}, {"triggerValues", QJsonArray{"a"}}}};
    const QJsonArray rules{
        rule(true, "q1", {"a"}, "q2"),           // kept
        rule(true, "q2", {"a"}, "q3"),           // kept: q1 -> q2 -> q3
        rule(false, "q3", {"a"}, "q1"),          // closes q1 -> q2 -> q3 -> q1
        rule(false, "q2", {"b"}, "q2"),          // hides the question it answers
        rule(true, "finnes-ikke", {"a"}, "q2"),  // no such question to answer
        rule(true, "q1", {"a"}, "finnes-ikke"),  // no such question to show
        twoSources,                              // kept without the missing control
        rule(true, "q1", {"b"}, "q3"),           // kept: a second way from q1 to q3 is no cycle
    };
    const ProcessguideCheck check = checked(
        guide1({radio("q1", {"a", "b"}), radio("q2", {"a", "b"}), radio("q3", {"a"})}, rules));
    const auto &kept = check.guide.visibilityRules;
    // Rules are taken in order, and one that would close a cycle with those already kept is left
    // out. Rows one and two give q1 -> q2 -> q3, so q3 -> q1 is refused, although it hides instead
    // of shows.
    ASSERT_EQ(kept.size(), 4u) << qPrintable(check.leftOut.join('\n'));
    EXPECT_EQ(kept[0].targetControls[0].code, "q2");
    EXPECT_EQ(kept[1].targetControls[0].code, "q3");
    // The third rule kept is twoSources, reduced to its q1 control.
    EXPECT_EQ(kept[2].fromControls.size(), 1u);
    EXPECT_EQ(kept[3].fromControls[0].triggerValues, QStringList{"b"});
}

TEST(ProcessguideCheck, ARuleThatShowsOrHidesOnlyAnswerButtonsStays)
{
    // With an empty target code a rule depends on its action ids, and one id that matches a button
    // of the guide is enough to keep it.
    const QJsonArray rules{
        rule(false, "q1", {"b"}, "", {"q2:b"}),       // hides one answer button of q2: kept
        rule(false, "q1", {"b"}, "", {"q2:x", "q1:b"}), // names one button of the guide among others: kept
        rule(false, "q1", {"b"}, "", {"q9:a"}),       // no such button: left out
        rule(false, "q1", {"b"}, "", {"q2"}),         // a question's code is no button: left out
    };
    const ProcessguideCheck check = checked(guide1({radio("q1", {"a", "b"}), radio("q2", {"a", "b"})}, rules));
    const auto &kept = check.guide.visibilityRules;
    ASSERT_EQ(kept.size(), 2u) << qPrintable(check.leftOut.join('\n'));
    EXPECT_EQ(kept[0].targetControls[0].triggerValues, QStringList{"q2:b"});
    // The unknown q2:x is still there: a rule that stays keeps its ids unchanged, unlike the
    // missing control that is removed from twoSources above.
    EXPECT_EQ(kept[1].targetControls[0].triggerValues, (QStringList{"q2:x", "q1:b"}));
}

TEST(ProcessguideCheck, ASoundGuideStaysAsItIs)
{
    const QJsonObject object = guide1({radio("q1", {"a"}), grid("g", {question("c", "TextBox")})}, {rule(true, "q1", {"a"}, "g")});
    const ProcessguideCheck check = checked(object);
    EXPECT_TRUE(check.leftOut.isEmpty()) << qPrintable(check.leftOut.join('\n'));
    EXPECT_EQ(questionCodes(check.guide), (QStringList{"q1", "g"}));
    // Compared with a fresh reading of the same object, so the check must not alter or reorder
    // rules it has no objection to. The rule targets a grid, which counts as a question like the
    // others.
    EXPECT_EQ(check.guide.visibilityRules, Processguide::fromJson(object)->visibilityRules);
}
