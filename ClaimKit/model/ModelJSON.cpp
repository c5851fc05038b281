/*
 * Turns values of a parsed JSON object into optional C++ values, so that a caller can tell a
 * missing or wrongly typed value from a usable one. date() builds on wholeNumber(),
 * stringOrEmpty() on string(), and arrayOfObjects() on isArrayOfObjects(). The functions keep no
 * state, and missingKey() only builds an error, so the caller decides whether a missing value ends
 * the import.
 */
#include "ClaimKit/model/ModelJSON.h"

#include <cmath>

namespace ck::modeljson {

std::optional<QString> string(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString stringOrEmpty(const QJsonObject &json, const QString &key)
{
    return string(json, key).value_or(QString(""));
}

std::optional<qint64> wholeNumber(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // Cuts towards zero, so 1.9 gives 1 and -1.9 gives -1. The range check below must come before
    // the cast.
    const double number = std::trunc(value.toDouble());
    // Beyond ±2^63 the conversion is undefined; such a value is no usable count.
    if (!std::isfinite(number) || number >= 9.2e18 || number <= -9.2e18)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<QDateTime> date(const QJsonObject &json, const QString &key)
{
    const auto milliseconds = wholeNumber(json, key);
    if (!milliseconds)
        return std::nullopt;
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC);
    if (!instant.isValid())
        return std::nullopt;
    return instant;
}

bool truth(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    return false;
}

bool isArrayOfObjects(const QJsonArray &array)
{
    for (const QJsonValue &element : array) {
        // An empty array has no element to fail here, so arrayOfObjects() returns it as present,
        // not as missing.
        if (!element.isObject())
            return false;
    }
    return true;
}

std::optional<QJsonArray> arrayOfObjects(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isArray())
        return std::nullopt;
    QJsonArray array = value.toArray();
    if (!isArrayOfObjects(array))
        return std::nullopt;
    return array;
}

RequestError missingKey(const QString &key)
{
    return RequestError::modelJSONParsingError(QStringLiteral("No value for key '") + key + QStringLiteral("'"));
}

} // namespace ck::modeljson
