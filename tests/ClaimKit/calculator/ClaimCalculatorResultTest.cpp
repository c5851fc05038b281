// The grid questions a calculator gives, the result table it computes from the customer's rows,
// and that table as the JSON the back end saves.
#include "CalculatorFixtures.h"

#include "ClaimKit/calculator/CreateClaimCalculatorRequestPayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ck;
using namespace calctest;

namespace {

// Keeps the order of the questions, so one list comparison checks both which questions came out
// and their sequence.
QStringList codes(const std::vector<ProcessguideQuestion> &questions)
{
    QStringList list;
    for (const auto &q : questions)
        list << q.code;
    return list;
}

// QJsonObject keeps its keys sorted, so two objects with the same members give the same text
// whatever order they were filled in. The order inside arrays still counts.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(ClaimCalculatorQuestions, OnlyShownAnswerableTemplatesOfTheirPlace)
{
    // The fixture's own templates stay and three are appended. Two of them must vanish from the
    // questions, and the third must turn up last.
    QJsonObject json = expensesJson();
    QJsonArray templates = json.value("templates").toArray();
    templates.append(templateJson(definition("box", "Avkrysning", 1, 0, 5)));   // CheckBox, Boolean: no question
    templates.append(templateJson(definition("party", "Part", 1, 6, 0)));       // Party: no question
    // The values arrive as Z with sequence 2, then Y with sequence 1, so Y can lead the
    // alternatives only if they are sorted by sequence.
    templates.append(templateJson(definition("list", "Liste", 1, 4, 0), QJsonArray{value("z", "Z", 2), value("y", "Y", 1)}));
    json.insert("templates", templates);
    const ClaimCalculator calculator = *ClaimCalculator::fromJson(json);

    EXPECT_EQ(codes(calculator.headerQuestions()), QStringList{"cur"});
    const auto columns = calculator.columnQuestions();
    // Besides "box" and "party", the fixture's "note" gives no question here, although
    // calculatorResult still writes a cell for it.
    EXPECT_EQ(codes(columns), (QStringList{"date", "kind", "amount", "list"}));
    const ProcessguideQuestion &amount = columns[2];
    EXPECT_EQ(amount.controlType, ProcessguideQuestionControlType::TextBox);
    EXPECT_EQ(amount.dataType, DataType::Double);
    EXPECT_EQ(amount.label, "Beløp");
    EXPECT_EQ(amount.helpText, "");
    // The null check comes before the size in the same condition, and the assertion ends the test
    // before a missing list could be dereferenced further on.
    ASSERT_TRUE(amount.validators && amount.validators->size() == 1);
    const ProcessguideQuestion &list = columns[3];
    EXPECT_EQ(list.controlType, ProcessguideQuestionControlType::DropDown);
    ASSERT_TRUE(list.alternatives);
    EXPECT_EQ(list.alternatives->front().label, "Y");
    // A drop-down leaves the validators unset, unlike the amount's text box, which has exactly
    // one.
    EXPECT_FALSE(list.validators);
    EXPECT_EQ(columns[0].dataType, DataType::Date);
}

// The amount column's validator, as the grid's text cell asks it, refuses what the back end could
// not read as an amount.
TEST(ClaimCalculatorQuestions, NumberColumnsRefuseWhatIsNoNumber)
{
    // Index 2 is "amount", after "date" and "kind". The validator is copied out because the
    // temporary question list is gone at the end of the statement.
    const ProcessguideValidator validator = expenses().columnQuestions()[2].validators->front();
    // Comma or point may separate the decimals, a space may group the thousands, and twelve digits
    // still pass.
    for (const char *good : {"12", "1250,50", "1250.5", "1 250,50", "0,99", "999999999999"})
        EXPECT_TRUE(validator.accepts(QString::fromUtf8(good))) << good;
    // The near misses mark the limits: thirteen digits fail where twelve passed, "12,345" has one
    // decimal too many, and "12," and ",5" lack digits on one side of the comma.
    for (const char *bad : {"", "-12", "12,345", "1.234,50", "tolv", "12 kr", "1e5", "1234567890123", "12,", ",5"})
        EXPECT_FALSE(validator.accepts(QString::fromUtf8(bad))) << bad;
}

TEST(ClaimCalculatorResult, TwoRowsGiveHeaderTwoColumnsAndSummary)
{
    const ClaimCalculator calculator = expenses();
    CountingIdentifiers ids;
    // The second row answers out of column order and has no date. Its cells must follow the
    // templates instead: null for the date, two for "kind", null for the empty amount. "x" names
    // no template, so it gets neither a cell nor an identifier.
    const std::vector<std::vector<ClaimCalculatorAnswer>> rows{
        {{QStringLiteral("2024-03-01"), "date"}, {QStringLiteral("lege"), "kind"}, {QStringLiteral("1250.50"), "amount"}},
        // A multi-select column answers with each value chosen: a cell for each, in order.
        {{std::nullopt, "amount"}, {QStringLiteral("lege"), "kind"}, {QStringLiteral("tannlege"), "kind"}, {QStringLiteral("x"), "unknown"}},
    };
    // std::ref lets the calculation draw from this very counter instead of a copy of it.
    const CalculatorResult result = calculator.calculatorResult(rows, {{QStringLiteral("nok"), "cur"}}, std::ref(ids));

    // Hand-computed: header id1, summary id2, header cell id3; row 1 id4 with cells id5..id8;
    // row 2 id9 with id10..id14; summary cell id15.
    const QJsonObject expected = QJsonDocument::fromJson(R"({"calculatorTypeId":"ID-MED","rows":[
        {"id":"id1","number":0,"type":2,"values":[{"id":"id3","value":"nok","calculatorTemplateId":"cur","calculatorResultRowId":"id1"}]},
        {"id":"id4","number":1,"type":0,"values":[
            {"id":"id5","value":"2024-03-01","calculatorTemplateId":"date","calculatorResultRowId":"id4"},
            {"id":"id6","value":"lege","calculatorTemplateId":"kind","calculatorResultRowId":"id4"},
            {"id":"id7","value":"1250.50","calculatorTemplateId":"amount","calculatorResultRowId":"id4"},
            {"id":"id8","value":null,"calculatorTemplateId":"note","calculatorResultRowId":"id4"}]},
        {"id":"id9","number":2,"type":0,"values":[
            {"id":"id10","value":null,"calculatorTemplateId":"date","calculatorResultRowId":"id9"},
            {"id":"id11","value":"lege","calculatorTemplateId":"kind","calculatorResultRowId":"id9"},
            {"id":"id12","value":"tannlege","calculatorTemplateId":"kind","calculatorResultRowId":"id9"},
            {"id":"id13","value":null,"calculatorTemplateId":"amount","calculatorResultRowId":"id9"},
            {"id":"id14","value":null,"calculatorTemplateId":"note","calculatorResultRowId":"id9"}]},
        {"id":"id2","number":0,"type":1,"values":[{"id":"id15","value":null,"calculatorTemplateId":"sum","calculatorResultRowId":"id2"}]}
    ]})").object();
    // The order of the rows is part of the comparison: header first, the customer's rows numbered
    // from 1, summary last. The summary takes its identifier second but is written at the end, and
    // it shares number 0 with the header, so the type tells them apart.
    EXPECT_EQ(compact(result.toJSON()), compact(expected));
}

TEST(ClaimCalculatorResult, NoRowsAndNoTemplatesAndRealIdentifiers)
{
    // Header and summary rows exist even when there is nothing to put in them.
    const CalculatorResult bare = ClaimCalculator::fromJson(calculatorJson("X", "Tom", {}))->calculatorResult({}, {});
    ASSERT_EQ(bare.rows.size(), 2u);
    EXPECT_EQ(bare.rows[0].type, CalculatorResultRowType::header);
    EXPECT_EQ(bare.rows[1].type, CalculatorResultRowType::summary);
    // An empty row must write an empty array. A missing member would read as undefined, which does
    // not equal one.
    EXPECT_EQ(bare.rows[0].toJSON().value("values"), QJsonArray());
    // The anchors also refuse the braces that QUuid puts around its text by default, and the
    // character classes refuse capitals.
    const QRegularExpression lowerUuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    // One customer row without answers gives three rows in all, which is why index 2 exists below.
    // With no generator passed, the identifiers are the real ones.
    const CalculatorResult real = expenses().calculatorResult({{}}, {});
    for (const auto &row : real.rows) {
        EXPECT_TRUE(lowerUuid.match(row.id).hasMatch()) << qPrintable(row.id);
        for (const auto &cell : row.values)
            EXPECT_TRUE(lowerUuid.match(cell.id).hasMatch()) << qPrintable(cell.id);
    }
    EXPECT_NE(real.rows[0].id, real.rows[2].id);
}

TEST(CreateClaimCalculatorRequestPayload, IsAlwaysLockedAndKeepsTheOrder)
{
    EXPECT_EQ(compact(CreateClaimCalculatorRequestPayload({}).toJSON()), R"({"calculatorTypeResults":[],"isLocked":true})");
    CountingIdentifiers ids;
    // Both results draw from the same counter, so no identifier occurs twice in the payload.
    const auto first = expenses("A", "A").calculatorResult({}, {}, std::ref(ids));
    const auto second = expenses("B", "B").calculatorResult({}, {}, std::ref(ids));
    const QJsonObject body = CreateClaimCalculatorRequestPayload({first, second}).toJSON();
    const QJsonArray results = body.value("calculatorTypeResults").toArray();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].toObject().value("calculatorTypeId"), "ID-A");
    EXPECT_EQ(results[1].toObject().value("calculatorTypeId"), "ID-B");
    const QJsonObject header = results[0].toObject().value("rows").toArray()[0].toObject();
    // Qt has a single type for JSON numbers, so isDouble here means a number rather than a text
    // such as "0".
    EXPECT_TRUE(header.value("number").isDouble());
    EXPECT_TRUE(header.value("type").isDouble());
}
