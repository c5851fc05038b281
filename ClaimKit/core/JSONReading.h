#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <functional>
#include <optional>

namespace ck {

// Reads one record from a JSON object; none when the object does not describe one.
template <typename Record>
using JSONReader = std::function<std::optional<Record>(const QJsonObject &)>;

// True for an array whose every element is an object (an empty array too).
inline bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    for (const auto &element : value.toArray()) {
        if (!element.isObject())
            return false;
    }
    return true;
}

// The records `read` accepts, in order; the others are dropped.
template <typename Record>
QList<Record> readRecords(const QJsonArray &elements, const JSONReader<Record> &read)
{
    QList<Record> records;
    for (const auto &element : elements) {
        if (auto record = read(element.toObject()))
            records.append(std::move(*record));
    }
    return records;
}

} // namespace ck
