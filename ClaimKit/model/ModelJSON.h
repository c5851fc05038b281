#pragma once

#include "ClaimKit/core/RequestError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck::modeljson {

// Readers for the back end's JSON: a value of another JSON type counts as missing.
std::optional<QString> string(const QJsonObject &json, const QString &key);
QString stringOrEmpty(const QJsonObject &json, const QString &key);
// A JSON number of milliseconds since 1970 (the fraction cut off) as an instant; a number too
// large for a 64-bit millisecond count counts as missing.
std::optional<QDateTime> date(const QJsonObject &json, const QString &key);
// A JSON number taken as a whole number (the fraction cut off), when it fits in 64 bits.
std::optional<qint64> wholeNumber(const QJsonObject &json, const QString &key);
// The truth of a JSON boolean or number (zero is false); false for everything else.
bool truth(const QJsonObject &json, const QString &key);
// A JSON array whose every element is a JSON object.
std::optional<QJsonArray> arrayOfObjects(const QJsonObject &json, const QString &key);
bool isArrayOfObjects(const QJsonArray &array);
// ModelJSONParsingError with "No value for key '<key>'".
RequestError missingKey(const QString &key);

} // namespace ck::modeljson
