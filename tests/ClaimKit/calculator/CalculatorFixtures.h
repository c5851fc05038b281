/*
 * Builds the JSON of a claim calculator from the inside out and can parse it into a
 * ck::ClaimCalculator. Values and a definition go into a template, templates go into a calculator,
 * and expensesJson puts together the one that expenses parses. Each call returns a new object, so
 * a test can change its copy without touching another's. The tests rely on the ids, names and
 * column order chosen here: answers refer to "amount" and "kind", and expected messages begin with
 * "Beløp" or "Type".
 */
#pragma once

#include "ClaimKit/calculator/ClaimCalculator.h"

#include <QJsonArray>
#include <QJsonObject>

#include <initializer_list>

// Calculator JSON as the back end sends it, small enough to read in a test: every builder gives a
// complete, accepted object that a test then spoils one member at a time.
namespace calctest {

inline QJsonObject value(const QString &id, const QString &name, qint64 sequence)
{
    // The code is the id in capitals, so "lege" gets "LEGE". The amount inside maxAmount is a
    // string, not a number.
    return QJsonObject{{"id", id},
                       {"lookupId", "L1"},
                       {"domainCategoryId", "REISE"},
                       {"code", id.toUpper()},
                       {"name", name},
                       {"isEnabled", true},
                       {"sequence", sequence},
                       {"maxAmount", QJsonObject{{"value", "250"}}},
                       {"isCovered", true},
                       {"allowAge", false},
                       {"allowQuantity", false},
                       {"context", "REISE"},
                       {"allowDescription", true},
                       {"maxDurationSource", ""},
                       {"maxDurationContext", ""}};
}

inline QJsonObject availability(const QString &name)
{
    return QJsonObject{{"availibilityId", "A-" + name}, {"name", name}, {"description", "kanal"}};
}

// place: 0 header, 1 column, 2 summary; control and data by the back end's numbers.
inline QJsonObject definition(const QString &id, const QString &name, int place, int control = 3, int data = 9,
                              bool mobile = true)
{
    // Every definition has sequence 1, so the number does not tell the columns apart and their
    // order in the templates array matters. The mobile flag only changes the channel name in
    // colAvailability: false gives "Saksbehandler", which keeps the column out of the app.
    return QJsonObject{{"id", id},
                       {"calculatorTypeId", "CALC"},
                       {"name", name},
                       {"controlType", control},
                       {"dataType", data},
                       {"maxLength", 100},
                       {"hasTotal", false},
                       {"isMandatory", false},
                       {"lookUp", QJsonObject{{"dataType", 0}, {"id", "LU"}, {"isEnabled", true}, {"domainCategoryId", "D"}}},
                       {"isEnabled", true},
                       {"inLetter", false},
                       {"calculatorColumnType", place},
                       {"colAvailability", QJsonArray{availability(mobile ? "RozOriz" : "Saksbehandler")}},
                       {"referenceType", 0},
                       {"sequence", 1}};
}

// The values are the choices of a list; a typed field such as an amount leaves them empty.
inline QJsonObject templateJson(const QJsonObject &definition, const QJsonArray &values = {})
{
    return QJsonObject{{"definition", definition}, {"values", values}};
}

inline QJsonObject calculatorJson(const QString &code, const QString &name, const QJsonArray &templates)
{
    // The id is made from the code, so calculators "A" and "B" become "ID-A" and "ID-B" and their
    // kept results can be told apart.
    return QJsonObject{{"definition", QJsonObject{{"id", "ID-" + code},
                                                  {"domainId", "REISE"},
                                                  {"code", code},
                                                  {"name", name},
                                                  {"isEnabled", true},
                                                  {"sequence", 1},
                                                  {"version", 2},
                                                  {"claimType", QJsonObject{{"code", 10}, {"name", "Sykdom"}}}}},
                       {"templates", templates}};
}

// A calculator with a currency header field, a date, a kind (list), an amount column, a column the
// app does not show, and a sum.
inline QJsonObject expensesJson(const QString &code = "MED", const QString &name = "Medisinske utgifter")
{
    // The shown columns come out as date 0, kind 1 and amount 2, and tests use those indexes. Taxi
    // stands before Lege in the array but has the higher sequence, so array order and sequence
    // order differ.
    return calculatorJson(code, name,
                          QJsonArray{templateJson(definition("cur", "Valuta", 0, 1, 0), QJsonArray{value("nok", "Kroner", 1)}),
                                     templateJson(definition("date", "Dato", 1, 3, 4)),
                                     templateJson(definition("kind", "Type", 1, 1, 0),
                                                  QJsonArray{value("taxi", "Taxi", 2), value("lege", "Lege", 1)}),
                                     templateJson(definition("amount", "Beløp", 1, 3, 9)),
                                     templateJson(definition("note", "Merknad", 1, 3, 0, false)),
                                     templateJson(definition("sum", "Sum", 2, 3, 9))});
}

inline ck::ClaimCalculator expenses(const QString &code = "MED", const QString &name = "Medisinske utgifter")
{
    // Dereferences the parse result at once, so the JSON above must stay acceptable to fromJson. A
    // test of refused JSON has to call fromJson itself.
    return *ck::ClaimCalculator::fromJson(expensesJson(code, name));
}

// Identifiers "id1", "id2", ... in the order the computation asks for them.
struct CountingIdentifiers {
    // Holds the last number given out, and is raised before use, so the first identifier is "id1".
    // A copy of the object goes on counting by itself.
    int next = 0;
    QString operator()() { return QStringLiteral("id%1").arg(++next); }
};

} // namespace calctest
