/*
 * Reads single values out of JSON objects under strict type rules and reports failure as an empty
 * optional, so callers can tell a missing value from an empty one. The list readers check every
 * element before they return, and so never hand out a partial list.
 */
#include "ClaimKit/processguide/document/GuideJSON.h"

#include <cmath>

namespace ck::guidejson {

std::optional<QString> text(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> integer(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (!value.isDouble())
        return std::nullopt;
    // Cuts towards zero on both sides: 2.9 gives 2 and -2.9 gives -2.
    const double number = std::trunc(value.toDouble());
    // 2^63 is exact in a double; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // The lower test is strict because -2^63 itself fits. The check must come before the cast,
    // which is undefined for a double out of range.
    if (!std::isfinite(number) || number >= limit || number < -limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<bool> boolean(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble() && (value.toDouble() == 0.0 || value.toDouble() == 1.0))
        return value.toDouble() == 1.0;
    return std::nullopt;
}

std::optional<QJsonArray> objects(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    // An empty array passes the loop and comes back as an empty array, not as nothing.
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
    }
    return array;
}

std::optional<QStringList> texts(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        result << element.toString();
    }
    return result;
}

std::optional<qint64> decimalInteger(const QString &text)
{
    qsizetype start = (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (text.size() == start)
        return std::nullopt;
    // toLongLong alone would also accept blanks around the number, so " 12" has to be stopped
    // here.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    // Digits alone do not guarantee a fit: "9223372036854775808" passes the loop but is one too
    // large, and clears ok.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace ck::guidejson
