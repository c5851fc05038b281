/*
 * Builds the JSON a process-guide test needs, from the inside out: alternatives go into questions,
 * questions into groups, and groups plus visibility rules into a guide. question supplies the full
 * set of keys and the more specific builders pass their differences to it, so a test states just
 * what matters to it. The results are plain values with no shared state, and a test may change one
 * before wrapping it in the next.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <ostream>

// Readable JSON in test failure messages.
inline void PrintTo(const QJsonArray &array, std::ostream *os) { *os << QJsonDocument(array).toJson().toStdString(); }
inline void PrintTo(const QJsonObject &object, std::ostream *os) { *os << QJsonDocument(object).toJson().toStdString(); }

namespace guidetest {

inline QJsonObject json(const char *text)
{
    // Text that does not parse, or whose root is no object, gives an empty object here instead of
    // an error.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A question object with every required key; `extra` adds or replaces keys.
inline QJsonObject question(const QString &code, const QString &controlType = QStringLiteral("RadioButton"),
                            const QString &dataType = QStringLiteral("String"), const QJsonObject &extra = {})
{
    QJsonObject q{{"code", code},         {"controlType", controlType}, {"dataType", dataType}, {"helpText", ""},
                  {"required", true},     {"visible", true},            {"sequence", 1},        {"label", "Spørsmål " + code},
                  {"multiSelect", false}};
    // insert replaces a key that is already there, so extra wins over the defaults: radio passes
    // visible false to turn off the true above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        q.insert(it.key(), it.value());
    return q;
}

inline QJsonObject alternative(const QString &code, int sequence, const QString &value = QString())
{
    // An empty value falls back to the code, so an alternative with an empty value cannot be built
    // here.
    return QJsonObject{{"code", code}, {"sequence", sequence}, {"label", "Svar " + code}, {"value", value.isEmpty() ? code : value}};
}

// A radio-button question with alternatives of these codes (value = code).
inline QJsonObject radio(const QString &code, std::initializer_list<const char *> alternatives, bool visible = true)
{
    QJsonArray list;
    int sequence = 1;
    for (const char *alt : alternatives)
        list.append(alternative(QString::fromLatin1(alt), sequence++));
    return question(code, QStringLiteral("RadioButton"), QStringLiteral("String"),
                    QJsonObject{{"alternatives", list}, {"visible", visible}});
}

inline QJsonObject group(const QString &id, int sequence, const QJsonArray &questions)
{
    return QJsonObject{{"id", id}, {"name", "Gruppe " + id}, {"sequence", sequence}, {"questions", questions}};
}

inline QJsonObject rule(bool visible, const QString &from, const QStringList &values, const QString &target,
                        const QStringList &actionIds = {})
{
    return QJsonObject{{"visible", visible},
                       {"fromControls", QJsonArray{QJsonObject{{"code", from}, {"triggerValues", QJsonArray::fromStringList(values)}}}},
                       {"targetControls", QJsonArray{QJsonObject{{"code", target}, {"triggerValues", QJsonArray::fromStringList(actionIds)}}}}};
}

inline QJsonObject guide(const QJsonArray &groups, const QJsonArray &rules = {})
{
    QJsonObject g{{"code", "PG-TEST"}, {"processName", "Test"}, {"visualGroups", groups}};
    // Without rules the key is absent, not an empty array.
    if (!rules.isEmpty())
        g.insert("visibilityRules", rules);
    return g;
}

// One group holding the questions.
inline QJsonObject guide1(const QJsonArray &questions, const QJsonArray &rules = {})
{
    return guide(QJsonArray{group("VG1", 1, questions)}, rules);
}

} // namespace guidetest
