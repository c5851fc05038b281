#pragma once

#include "platform/store/ManagedObjectModel.h"

#include <QVariant>

namespace platform {

// Values as SQLite holds them: invalid (NULL), qint64, double, QString or QByteArray.
namespace storedvalue {

// The object's value of an attribute in its stored form.
QVariant fromAttribute(AttributeType type, const QVariant &value);
// The stored form back as the attribute's type.
QVariant toAttribute(AttributeType type, const QVariant &stored);
// A predicate constant as it meets a column of `type` (SQLite affinity rules, simplified).
QVariant coerceConstant(AttributeType type, const QVariant &value);
// SQLite's order: NULL, numbers, text (binary), blobs. Returns <0, 0, >0.
int compare(const QVariant &a, const QVariant &b);
// Equality as SQLite's IS: NULL equals NULL, values of different storage classes differ.
bool equal(const QVariant &a, const QVariant &b);

} // namespace storedvalue

} // namespace platform
