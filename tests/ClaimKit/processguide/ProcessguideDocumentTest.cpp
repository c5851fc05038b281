// Reading the process-guide document: the guide, its groups, questions, alternatives and rules,
// by the reading rules the back end's JSON is held to.
#include "GuideFixtures.h"
#include "../core/QtPrinters.h"

#include "ClaimKit/processguide/document/ProccessguideChoice.h"
#include "ClaimKit/processguide/document/Processguide.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

using namespace ck;
using namespace guidetest;

namespace {

// Reduces questions to their codes, so one comparison shows both which questions were read and in
// what order.
QStringList codes(const std::vector<ProcessguideQuestion> &questions)
{
    QStringList result;
    for (const auto &q : questions)
        result << q.code;
    return result;
}

// Draws a picture in memory, encodes it as PNG and returns the file as base64 text, the form in
// which an alternative carries its image. The format can be chosen because of the size test: 4097
// x 4097 pixels take about 67 MB at 32 bits a pixel, but about 2 MB at one bit.
QString pngBase64(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    // A new QImage has uninitialised pixels; filling it keeps the encoded bytes the same from run
    // to run.
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// Separates what rejects the whole guide from what costs it less. A missing or mistyped code,
// processName or visualGroups gives no guide, while a bad visibilityRules value leaves a guide
// without rules and a group without a name loses just that group.
TEST(ProcessguideDocument, GuideKeysAndRules)
{
    // The change edits a valid guide of two groups and one rule. The two counts are compared only
    // when a guide is expected, so the zeros of the rejected cases are never looked at.
    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> change;
        bool guide;
        int groups;
        int rules;
    };
    const QJsonArray oneRule{rule(true, "q1", {"a"}, "q1")};
    const Case cases[] = {
        {"as given", [](QJsonObject &) {}, true, 2, 1},
        {"no code", [](QJsonObject &g) { g.remove("code"); }, false, 0, 0},
        {"code null", [](QJsonObject &g) { g["code"] = QJsonValue::Null; }, false, 0, 0},
        {"processName a number", [](QJsonObject &g) { g["processName"] = 7; }, false, 0, 0},
        {"no groups", [](QJsonObject &g) { g.remove("visualGroups"); }, false, 0, 0},
        {"a number among the groups", [](QJsonObject &g) {
             // toArray() returns a copy, so the edited array has to be put back into the object. A
             // number is not a group at all, and it fails the whole guide, unlike an object that
             // lacks a key.
             QJsonArray groups = g["visualGroups"].toArray();
             groups.append(3);
             g["visualGroups"] = groups;
         }, false, 0, 0},
        {"empty groups", [](QJsonObject &g) { g["visualGroups"] = QJsonArray(); }, true, 0, 1},
        {"rules null", [](QJsonObject &g) { g["visibilityRules"] = QJsonValue::Null; }, true, 2, 0},
        {"rules a string", [](QJsonObject &g) { g["visibilityRules"] = "x"; }, true, 2, 0},
        {"a number among the rules", [&](QJsonObject &g) { g["visibilityRules"] = QJsonArray{oneRule[0], 1}; }, true, 2, 0},
        {"no rules", [](QJsonObject &g) { g.remove("visibilityRules"); }, true, 2, 0},
        {"unknown keys", [](QJsonObject &g) { g["ekstra"] = QJsonObject{{"x", 1}}; }, true, 2, 1},
        {"a group without name", [](QJsonObject &g) {
             // Both the array and its first object are copies, so the edit is written back at both
             // levels. The guide survives with one group of two.
             QJsonArray groups = g["visualGroups"].toArray();
             QJsonObject first = groups[0].toObject();
             first.remove("name");
             groups[0] = first;
             g["visualGroups"] = groups;
         }, true, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one case's change cannot leak into the next. Group B has no
        // questions and still counts, which is why the unchanged guide has two groups.
        QJsonObject object = guide(QJsonArray{group("A", 1, {radio("q1", {"a"})}), group("B", 2, {})}, oneRule);
        c.change(object);
        const auto guide = Processguide::fromJson(object);
        // A mismatch ends the test here, because the counts below read through the optional.
        ASSERT_EQ(guide.has_value(), c.guide);
        if (!guide)
            continue;
        EXPECT_EQ(int(guide->visualGroups.size()), c.groups);
        EXPECT_EQ(int(guide->visibilityRules.size()), c.rules);
    }
}

// Groups and questions arrive out of order on purpose, with a negative, a zero, a fractional and a
// mistyped sequence among the groups.
TEST(ProcessguideDocument, GroupsAndQuestionsComeBySequence)
{
    QJsonObject stringSequence = group("X", 1, {});
    // Text is not converted to a number, even when it spells one, so group X does not appear in
    // the result.
    stringSequence["sequence"] = "2";
    QJsonObject fraction = group("F", 1, {});
    fraction["sequence"] = 2.9;
    QJsonObject q3 = radio("q3", {"a"}), q1 = radio("q1", {"a"}), q2 = radio("q2", {"a"}), q1b = radio("q1b", {"a"});
    q3["sequence"] = 3;
    q2["sequence"] = 2;
    q1b["sequence"] = 1;
    // The function needs its namespace here: the variable being declared is also called guide and
    // already hides it inside its own initialiser.
    const auto guide = Processguide::fromJson(guidetest::guide(
        {group("G3", 3, {}), group("Gm", -1, {}), group("G1", 1, {q3, q1, q2, q1b}), group("G0", 0, {}), stringSequence, fraction}));
    ASSERT_TRUE(guide);
    QStringList order;
    for (const auto &g : guide->visualGroups)
        order << g.id + ":" + QString::number(g.sequence);
    // The string sequence is left out; 2.9 reads as 2; equal sequences keep document order.
    EXPECT_EQ(order, (QStringList{"Gm:-1", "G0:0", "G1:1", "F:2", "G3:3"}));
    // Index 2 is G1 after sorting, behind Gm and G0. Its questions stand in the document as q3,
    // q1, q2, q1b.
    EXPECT_EQ(codes(guide->visualGroups[2].questions), (QStringList{"q1", "q1b", "q2", "q3"}));
}

// Decides whether a question is read at all. Enum names must match in letter case. Booleans and
// numbers stand in for each other where the value fits: required takes 1 but not 2, and sequence
// takes true. Strings are converted to neither.
TEST(ProcessguideDocument, QuestionReadingRules)
{
    struct Case {
        const char *name;
        QJsonObject question;
        bool read;
    };
    // Each case departs from a readable question in at most one respect. The label is taken away
    // in a lambda called on the spot, because the fixture's extra keys can add or replace a key
    // but not remove one.
    const Case cases[] = {
        {"radio button", radio("q", {"a"}), true},
        {"lower-case control type", question("q", "radiobutton"), false},
        {"unknown control type", question("q", "Slider"), false},
        {"check box", question("q", "CheckBox"), true},
        {"data type Boolean", question("q", "RadioButton", "Boolean"), false},
        {"data type lower case", question("q", "RadioButton", "string"), false},
        {"help text null", question("q", "TextBox", "String", {{"helpText", QJsonValue::Null}}), false},
        {"required 1", question("q", "TextBox", "String", {{"required", 1}}), true},
        {"required 2", question("q", "TextBox", "String", {{"required", 2}}), false},
        {"required \"true\"", question("q", "TextBox", "String", {{"required", "true"}}), false},
        {"sequence a string", question("q", "TextBox", "String", {{"sequence", "1"}}), false},
        {"sequence true", question("q", "TextBox", "String", {{"sequence", true}}), true},
        {"sequence beyond 64 bits", question("q", "TextBox", "String", {{"sequence", 1e300}}), false},
        {"no label", [] { QJsonObject q = question("q"); q.remove("label"); return q; }(), false},
        {"code a number", question("q", "TextBox", "String", {{"code", 5}}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcessguideQuestion::fromJson(c.question).has_value(), c.read);
    }
}

// Tells an absent list from an empty one. An element of the wrong JSON type makes the whole list
// absent, while an object that cannot be read is dropped alone and leaves the list present, even
// if nothing remains in it.
TEST(ProcessguideDocument, OptionalListsAreAbsentOrPresent)
{
    const auto none = ProcessguideQuestion::fromJson(question("q"));
    const auto empty = ProcessguideQuestion::fromJson(question("q", "RadioButton", "String", {{"alternatives", QJsonArray()}}));
    const auto mixed = ProcessguideQuestion::fromJson(
        question("q", "RadioButton", "String", {{"alternatives", QJsonArray{alternative("a", 1), "b"}}}));
    const auto allFail = ProcessguideQuestion::fromJson(
        question("q", "RadioButton", "String", {{"alternatives", QJsonArray{QJsonObject{{"code", "a"}}}}}));
    ASSERT_TRUE(none && empty && mixed && allFail);
    // This asks whether the optional is set, not whether the list is empty; a present but empty
    // list would fail here.
    EXPECT_FALSE(none->alternatives);
    EXPECT_TRUE(empty->alternatives && empty->alternatives->empty());
    EXPECT_FALSE(mixed->alternatives);
    EXPECT_TRUE(allFail->alternatives && allFail->alternatives->empty());

    // Sub-questions keep document order; one without a label is dropped; a failing validator too.
    QJsonObject second = question("s2", "TextBox");
    // s2 stands first in the document but has the higher sequence, so document order and sorted
    // order differ.
    second["sequence"] = 2;
    QJsonObject noLabel = question("s3", "TextBox");
    noLabel.remove("label");
    const auto grid = ProcessguideQuestion::fromJson(question(
        "g", "Grid", "String",
        {{"questions", QJsonArray{second, question("s1", "TextBox"), noLabel}},
         {"validators", QJsonArray{QJsonObject{{"type", "X"}}, QJsonObject{{"type", "X"}, {"pattern", "a"}}}}}));
    ASSERT_TRUE(grid && grid->questions && grid->validators);
    // The stored list stays in document order; questionsBySequence() gives the sorted view and is
    // checked next.
    EXPECT_EQ(codes(*grid->questions), (QStringList{"s2", "s1"}));
    EXPECT_EQ(codes(grid->questionsBySequence()), (QStringList{"s1", "s2"}));
    EXPECT_EQ(grid->validators->size(), 1u);
    // The validator's JSON names no data type, yet it reports String, the data type of its
    // question.
    EXPECT_EQ(grid->validators->front().dataType(), DataType::String);
}

// Alternatives are sorted while the question is read: favourites first, and by sequence within the
// favourites and within the rest. With b and d as favourites among a, b, c, d the order becomes b,
// d, a, c.
TEST(ProcessguideDocument, AlternativesBySequenceFavouritesFirst)
{
    // An empty favourite leaves the key out of the JSON, so a missing flag and an explicit false
    // can be tested apart.
    auto alt = [](const char *code, int sequence, std::optional<bool> favourite) {
        QJsonObject a = alternative(code, sequence);
        if (favourite)
            a["isFavourite"] = *favourite;
        return a;
    };
    struct Case {
        QJsonArray alternatives;
        QStringList order;
    };
    const Case cases[] = {
        {{alt("b", 2, {}), alt("c", 3, {}), alt("a", 1, {})}, {"a", "b", "c"}},
        {{alt("a", 1, false), alt("b", 2, true), alt("c", 3, false), alt("d", 4, true)}, {"b", "d", "a", "c"}},
        {{alt("a", 1, true), alt("b", 2, false), alt("c", 3, {})}, {"a", "b", "c"}},
    };
    for (const Case &c : cases) {
        const auto q = ProcessguideQuestion::fromJson(question("q", "RadioButton", "String", {{"alternatives", c.alternatives}}));
        ASSERT_TRUE(q && q->alternatives);
        QStringList order;
        for (const auto &a : *q->alternatives)
            order << a.code;
        EXPECT_EQ(order, c.order);
    }
    const auto flagged = ProcessguideAnswer::fromJson(alt("a", 1, false));
    const auto unflagged = ProcessguideAnswer::fromJson(alt("a", 1, {}));
    // Compared with a set optional, because false must be kept as a value and not collapse into a
    // missing flag.
    EXPECT_EQ(flagged->isFavourite, std::optional<bool>(false));
    EXPECT_FALSE(unflagged->isFavourite);
}

// An image is optional decoration: text that is not base64, bytes that are no picture and a value
// of the wrong type leave the image absent and the alternative readable.
TEST(ProcessguideDocument, AlternativeImagesDecodeOrStayAbsent)
{
    // Width and height differ, so a mix-up of the two would show in the size check.
    const QString png = pngBase64(4, 3);
    QString broken;
    // Breaks the text after every 76 characters, as MIME base64 does; mid() returns a shorter last
    // piece by itself.
    for (qsizetype i = 0; i < png.size(); i += 76)
        broken += png.mid(i, 76) + "\n";
    struct Case {
        const char *name;
        QJsonValue image;
        bool decoded;
    };
    const Case cases[] = {
        {"png", png, true},
        {"png with line breaks", broken, true},
        {"not base64", "%%%%", false},
        {"bytes that are no picture", QString::fromLatin1(QByteArray("just text").toBase64()), false},
        {"a number", 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject object = alternative("a", 1);
        object["image"] = c.image;
        const auto answer = ProcessguideAnswer::fromJson(object);
        ASSERT_TRUE(answer); // a bad image never drops the alternative
        EXPECT_EQ(answer->image.has_value(), c.decoded);
    }
    EXPECT_EQ(ProcessguideAnswer::decodedImage(broken)->size(), QSize(4, 3));
    // A picture whose header claims more pixels than the limit is not decoded at all.
    EXPECT_FALSE(ProcessguideAnswer::decodedImage(pngBase64(4097, 4097, QImage::Format_Mono)));
}

// A rule needs a readable visible flag and a targetControls key, though that list may be empty. A
// control without usable trigger values is dropped and the rule stays, so a rule can be read with
// no controls at all.
TEST(ProcessguideDocument, VisibilityRuleReading)
{
    struct Case {
        const char *name;
        QJsonObject rule;
        bool read;
        int from;
        int targets;
    };
    // The control for q1 has no triggerValues and is dropped; the one for q3 is complete, which
    // gives the expected count of one.
    QJsonObject noValues = rule(true, "q1", {"a"}, "q2");
    noValues["fromControls"] = QJsonArray{QJsonObject{{"code", "q1"}}, QJsonObject{{"code", "q3"}, {"triggerValues", QJsonArray{"x"}}}};
    const Case cases[] = {
        {"as given", rule(true, "q1", {"a"}, "q2"), true, 1, 1},
        {"visible 1", [] { QJsonObject r = rule(true, "q1", {"a"}, "q2"); r["visible"] = 1; return r; }(), true, 1, 1},
        {"visible \"true\"", [] { QJsonObject r = rule(true, "q1", {"a"}, "q2"); r["visible"] = "true"; return r; }(), false, 0, 0},
        {"no targets key", [] { QJsonObject r = rule(true, "q1", {"a"}, "q2"); r.remove("targetControls"); return r; }(), false, 0, 0},
        {"a control without trigger values", noValues, true, 1, 1},
        {"a number among the trigger values", json(R"({"visible": false, "fromControls": [{"code": "q1", "triggerValues": ["a", 1]}],
                                                      "targetControls": []})"), true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = VisibilityRule::fromJson(c.rule);
        ASSERT_EQ(read.has_value(), c.read);
        if (!read)
            continue;
        EXPECT_EQ(int(read->fromControls.size()), c.from);
        EXPECT_EQ(int(read->targetControls.size()), c.targets);
    }
}

TEST(ProccessguideChoice, JsonAndLogDescription)
{
    // Sequence 0 is a real value and must appear in the JSON; the choice below has none, and there
    // the key is left out.
    const ProccessguideChoice withSequence{DataType::Integer, "BELOP", {"100"}, ProcessguideQuestionControlType::Grid, 0};
    const ProccessguideChoice without{DataType::String, "PERSON", {"01017012345"}, ProcessguideQuestionControlType::TextBox, {}};
    EXPECT_EQ(withSequence.toJSON(), json(R"({"dataType": "Integer", "questionCode": "BELOP", "controlType": "Grid",
                                              "values": ["100"], "sequence": 0})"));
    EXPECT_EQ(without.toJSON(), json(R"({"dataType": "String", "questionCode": "PERSON", "controlType": "TextBox",
                                         "values": ["01017012345"]})"));
    // No answers still give an empty array: a missing key would read as undefined and differ from
    // it. The parentheses around the braces keep the macro from splitting its arguments at the
    // commas.
    EXPECT_EQ(ProccessguideChoice({DataType::String, "Q", {}, ProcessguideQuestionControlType::DropDown, {}}).toJSON()["values"],
              QJsonArray());
    // The log line names the question, never the answer.
    EXPECT_FALSE(without.description().contains("01017012345"));
    // Without this check an empty description would pass the one above.
    EXPECT_TRUE(without.description().contains("PERSON"));
}
