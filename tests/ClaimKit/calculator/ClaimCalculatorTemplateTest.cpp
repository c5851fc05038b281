// Reading calculators, their templates and the templates' values as the back end sends them: what
// is accepted, what is left out, and what one bad member costs.
#include "CalculatorFixtures.h"

#include "ClaimKit/calculator/ClaimCalculatorTemplate.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ck;
using namespace calctest;

namespace {

// One way to change a valid template, and what reading it must give. The check defaults to an
// empty function, so a case that expects refusal can leave it out.
struct TemplateCase {
    const char *name;
    // Gets both levels, because most members sit inside the definition while "values" and
    // "definition" itself belong to the object around it.
    std::function<void(QJsonObject &definition, QJsonObject &outer)> spoil;
    bool accepted;
    std::function<void(const ClaimCalculatorTemplate &)> check = {};
};

// Inserting under an existing key replaces its value, so a case can overwrite a valid member of
// the fixture.
void set(QJsonObject &object, const char *key, const QJsonValue &value)
{
    object.insert(QLatin1String(key), value);
}

} // namespace

TEST(ClaimCalculatorTemplate, ReadsTheDefinitionByItsRules)
{
    // An unknown number is treated differently by member: control types 7 and 23 and column type 3
    // cost the whole template, while data types 13 and -1 leave the data type unset. A data type
    // of the wrong JSON type, such as "9", is refused again.
    const std::vector<TemplateCase> cases{
        {"complete", [](QJsonObject &, QJsonObject &) {}, true,
         [](const ClaimCalculatorTemplate &t) {
             // This is the channel name that isAvailableInMobile looks for. The match is exact:
             // "rozoriz" and "RozOriz " with a trailing space both fail it further down.
             EXPECT_EQ(t.mobileAvailabilityColumn, "RozOriz");
             EXPECT_EQ(t.controlType, ClaimCalculatorControlType::TextBox);
             EXPECT_EQ(t.dataType, ClaimCalculatorDataType::Currency);
             EXPECT_TRUE(t.isAvailableInMobile());
             // Description and formula are optional: null or a value of the wrong type leaves them
             // unset without costing the template.
             EXPECT_FALSE(t.description);
             EXPECT_FALSE(t.formula);
         }},
        {"controlType 7", [](QJsonObject &d, QJsonObject &) { set(d, "controlType", 7); }, false},
        {"controlType 23", [](QJsonObject &d, QJsonObject &) { set(d, "controlType", 23); }, false},
        {"controlType 22 (grid)", [](QJsonObject &d, QJsonObject &) { set(d, "controlType", 22); }, true,
         [](const ClaimCalculatorTemplate &t) { EXPECT_EQ(t.controlType, ClaimCalculatorControlType::Grid); }},
        {"controlType true reads as 1", [](QJsonObject &d, QJsonObject &) { set(d, "controlType", true); }, true,
         [](const ClaimCalculatorTemplate &t) { EXPECT_EQ(t.controlType, ClaimCalculatorControlType::DropDown); }},
        {"dataType 13", [](QJsonObject &d, QJsonObject &) { set(d, "dataType", 13); }, true,
         [](const ClaimCalculatorTemplate &t) { EXPECT_FALSE(t.dataType); }},
        {"dataType -1", [](QJsonObject &d, QJsonObject &) { set(d, "dataType", -1); }, true,
         [](const ClaimCalculatorTemplate &t) { EXPECT_FALSE(t.dataType); }},
        {"dataType as text", [](QJsonObject &d, QJsonObject &) { set(d, "dataType", "9"); }, false},
        {"calculatorColumnType 3", [](QJsonObject &d, QJsonObject &) { set(d, "calculatorColumnType", 3); }, false},
        {"calculatorColumnType -1", [](QJsonObject &d, QJsonObject &) { set(d, "calculatorColumnType", -1); }, false},
        {"lookUp without domainCategoryId",
         [](QJsonObject &d, QJsonObject &) {
             // QJsonObject has value semantics, so the nested object is taken out, changed and put
             // back. Changing the copy alone would leave the definition as it was.
             QJsonObject lookUp = d.value("lookUp").toObject();
             lookUp.remove("domainCategoryId");
             set(d, "lookUp", lookUp);
         },
         false},
        {"isManditory in place of isMandatory",
         [](QJsonObject &d, QJsonObject &) {
             set(d, "isManditory", d.take("isMandatory"));
         },
         false},
        {"isMandatory as 1", [](QJsonObject &d, QJsonObject &) { set(d, "isMandatory", 1); }, true,
         [](const ClaimCalculatorTemplate &t) { EXPECT_TRUE(t.isManditory); }},
        {"null member", [](QJsonObject &d, QJsonObject &) { set(d, "name", QJsonValue::Null); }, false},
        {"formula null, description a number",
         [](QJsonObject &d, QJsonObject &) {
             set(d, "formula", QJsonValue::Null);
             set(d, "description", 4);
         },
         true, [](const ClaimCalculatorTemplate &t) { EXPECT_FALSE(t.formula || t.description); }},
        {"sequence 2.9 reads as 2", [](QJsonObject &d, QJsonObject &) { set(d, "sequence", 2.9); }, true,
         [](const ClaimCalculatorTemplate &t) { EXPECT_EQ(t.sequence, 2); }},
        {"colAvailability empty", [](QJsonObject &d, QJsonObject &) { set(d, "colAvailability", QJsonArray()); }, true,
         [](const ClaimCalculatorTemplate &t) { EXPECT_FALSE(t.isAvailableInMobile()); }},
        {"channel name in other letter case",
         [](QJsonObject &d, QJsonObject &) { set(d, "colAvailability", QJsonArray{availability("rozoriz"), availability("RozOriz ")}); },
         true, [](const ClaimCalculatorTemplate &t) { EXPECT_FALSE(t.isAvailableInMobile()); }},
        {"the app's channel without description",
         [](QJsonObject &d, QJsonObject &) {
             // An entry that is an object but lacks a member is dropped by itself. A bare number
             // in the same array, as in the next case, refuses the whole template.
             QJsonObject entry = availability("RozOriz");
             entry.remove("description");
             set(d, "colAvailability", QJsonArray{entry, availability("Saksbehandler")});
         },
         true,
         [](const ClaimCalculatorTemplate &t) {
             // "Saksbehandler" is the entry that remains. With the app's own entry dropped, the
             // template no longer counts as available in mobile.
             EXPECT_EQ(t.colAvailability.size(), 1u);
             EXPECT_FALSE(t.isAvailableInMobile());
         }},
        {"colAvailability holding a number", [](QJsonObject &d, QJsonObject &) { set(d, "colAvailability", QJsonArray{1}); }, false},
        {"values missing", [](QJsonObject &, QJsonObject &o) { o.remove("values"); }, false},
        {"values holding a text", [](QJsonObject &, QJsonObject &o) { set(o, "values", QJsonArray{value("a", "A", 1), "b"}); }, false},
        {"definition missing", [](QJsonObject &, QJsonObject &o) { o.remove("definition"); }, false},
    };
    for (const TemplateCase &c : cases) {
        // Built anew for each case, so what one case spoils cannot reach the next.
        QJsonObject definitionObject = definition("amount", "Beløp", 1);
        QJsonObject outer = templateJson(QJsonObject());
        c.spoil(definitionObject, outer);
        // The spoiled definition is put in after the case has run, unless the case took the key
        // away. Without this test "definition missing" would be repaired before the read.
        if (outer.contains("definition"))
            outer.insert("definition", definitionObject);
        const auto read = ClaimCalculatorTemplate::fromJson(outer);
        EXPECT_EQ(read.has_value(), c.accepted) << c.name;
        // A refused template has nothing to look at, and a case may have no check.
        if (read && c.check)
            c.check(*read);
    }
}

TEST(ClaimCalculatorTemplate, ValuesBecomeAlternativesBySequenceAndBadOnesAreLeftOut)
{
    // Its sequence of 0 would sort it ahead of the others, so it would show up as the first label
    // if it were let through.
    QJsonObject broken = value("x", "Uten kontekst", 0);
    broken.remove("context");
    const auto read = ClaimCalculatorTemplate::fromJson(
        templateJson(definition("kind", "Type", 1, 1, 0), QJsonArray{value("c", "Tre", 3), broken, value("a", "En", 1), value("b", "To", 2)}));
    ASSERT_TRUE(read);
    // Four values went in. The one without a context is left out, and the template itself is still
    // read.
    ASSERT_EQ(read->values.size(), 3u);
    EXPECT_EQ(read->values[0].id, "c"); // JSON order kept in the values
    QStringList labels, values;
    for (const ProcessguideAnswer &answer : read->alternatives()) {
        labels << answer.label;
        values << answer.value;
        EXPECT_FALSE(answer.isFavourite || answer.image);
    }
    // The sequences arrive as 3, 1, 2 and the alternatives come out as 1, 2, 3. The label is the
    // value's name, and what is answered is its id.
    EXPECT_EQ(labels, (QStringList{"En", "To", "Tre"}));
    EXPECT_EQ(values, (QStringList{"a", "b", "c"}));
}

TEST(ClaimCalculatorTemplateValue, ReadsRequiredAndOptionalMembers)
{
    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> spoil;
        bool accepted;
    };
    // A required member of the wrong type refuses the value: maxAmount has to be an object holding
    // a text, and allowAge may not be null. depreciationMax is optional, so a text there is
    // ignored.
    const std::vector<Case> cases{
        {"maxAmount value as number", [](QJsonObject &v) { set(v, "maxAmount", QJsonObject{{"value", 250}}); }, false},
        {"maxAmount as bare text", [](QJsonObject &v) { set(v, "maxAmount", "250"); }, false},
        {"allowAge null", [](QJsonObject &v) { set(v, "allowAge", QJsonValue::Null); }, false},
        {"depreciationMax as text", [](QJsonObject &v) { set(v, "depreciationMax", "10"); }, true},
        {"isCovered 2", [](QJsonObject &v) { set(v, "isCovered", 2); }, false},
    };
    for (const Case &c : cases) {
        // Each case starts from a valid value, so a refusal comes from the one member it changed.
        QJsonObject object = value("a", "A", 1);
        c.spoil(object);
        EXPECT_EQ(ClaimCalculatorTemplateValue::fromJson(object).has_value(), c.accepted) << c.name;
    }
    QJsonObject object = value("a", "A", 1);
    // Unusual but readable forms: a fraction, a number for a boolean and a boolean for a number.
    object.insert("sequence", 1.5);
    object.insert("isCovered", 1);
    object.insert("depreciationStart", 2);
    object.insert("depreciationPercentYearly", true);
    const auto read = ClaimCalculatorTemplateValue::fromJson(object);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->maxAmount, "250");
    // The fraction is cut off, not rounded: 1.5 gives 1, where rounding would give 2.
    EXPECT_EQ(read->sequence, 1);
    // 1 reads as true, whereas the 2 in the table above refused the value.
    EXPECT_TRUE(read->isCovered);
    EXPECT_EQ(read->depreciationStart, 2);
    EXPECT_EQ(read->depreciationPercentYearly, 1);
    EXPECT_FALSE(read->depreciationMax);
}

TEST(ClaimCalculator, ReadsTheDefinitionAndKeepsTheReadableTemplates)
{
    QJsonObject json = expensesJson();
    QJsonArray templates = json.value("templates").toArray();
    // Control type 7 is one the template reader refuses. Placed between "cur" and "date", it shows
    // that reading goes on after a bad template and keeps the order of the rest.
    templates.insert(1, templateJson(definition("bad", "Feil", 1, 7)));
    json.insert("templates", templates);
    const auto calculator = ClaimCalculator::fromJson(json);
    ASSERT_TRUE(calculator);
    QStringList ids;
    for (const auto &t : calculator->templates)
        ids << t.id;
    EXPECT_EQ(ids, (QStringList{"cur", "date", "kind", "amount", "note", "sum"}));
    EXPECT_EQ(calculator->claimType.code, 10);
    EXPECT_EQ(calculator->version, 2);

    // Changes the definition in a fresh copy of the fixture and reads the result, so the three
    // cases below do not affect one another.
    auto spoiled = [](const std::function<void(QJsonObject &)> &spoil) {
        QJsonObject json = expensesJson();
        QJsonObject definition = json.value("definition").toObject();
        spoil(definition);
        json.insert("definition", definition);
        return ClaimCalculator::fromJson(json);
    };
    // The code has to be a number; the text "10" is not converted.
    EXPECT_FALSE(spoiled([](QJsonObject &d) { set(d, "claimType", QJsonObject{{"code", "10"}, {"name", "Sykdom"}}); }));
    EXPECT_FALSE(spoiled([](QJsonObject &d) { d.remove("version"); }));
    // As in a template, an optional description of the wrong type does not cost the calculator.
    EXPECT_TRUE(spoiled([](QJsonObject &d) { set(d, "description", 5); }));
    QJsonObject textInTemplates = expensesJson();
    // An entry that is no object at all fails the whole calculator, while the unreadable template
    // object above cost only itself.
    textInTemplates.insert("templates", QJsonArray{"x"});
    EXPECT_FALSE(ClaimCalculator::fromJson(textInTemplates));
}
