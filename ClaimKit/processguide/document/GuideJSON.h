#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace ck::guidejson {

// The reading rules of every object of a process-guide document. A key that is missing, null or of
// another JSON type gives nothing; keys are matched exactly.

// A JSON string.
std::optional<QString> text(const QJsonObject &json, const QString &key);
// A JSON number cut towards zero (it must fit in 64 bits), or a JSON boolean as 0 or 1.
std::optional<qint64> integer(const QJsonObject &json, const QString &key);
// A JSON boolean, or the JSON numbers 0 and 1.
std::optional<bool> boolean(const QJsonObject &json, const QString &key);
// A JSON array whose every element is an object; one element of another type spoils the whole.
std::optional<QJsonArray> objects(const QJsonObject &json, const QString &key);
// A JSON array whose every element is a string.
std::optional<QStringList> texts(const QJsonObject &json, const QString &key);

// A decimal integer written as an optional sign and digits only, within 64 bits.
std::optional<qint64> decimalInteger(const QString &text);

} // namespace ck::guidejson
