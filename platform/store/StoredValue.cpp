/*
 * Converts attribute values to and from the forms SQLite holds, and compares those forms in memory
 * the way SQLite orders them. A value goes out through fromAttribute and comes back through
 * toAttribute; a constant passes through coerceConstant, so that it can be compared with a
 * column's stored values. compare and equal expect stored forms: they go by the variant's type, so
 * a plain int or bool passed in unconverted would be classed as text. Nothing here keeps state,
 * and a null input stays null in each conversion.
 */
#include "platform/store/StoredValue.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>

#include <cstring>

namespace platform::storedvalue {

namespace {

// The order of the enumerators is the sort order between storage classes: compare subtracts them,
// so moving one changes how mixed values sort.
enum class Class { Null, Number, Text, Blob };

Class classOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Class::Null;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return Class::Number;
    case QMetaType::QByteArray:
        return Class::Blob;
    default:
        return Class::Text;
    }
}

// Integers are tried first, so "12" gives the integer 12 and "1.5" the real 1.5. Digits too large
// for 64 bits fall through to a double. Text that is no number comes back untrimmed and, being
// text, sorts after the numbers in compare.
QVariant numberFromText(const QString &text)
{
    bool ok = false;
    const qint64 integer = text.trimmed().toLongLong(&ok);
    if (ok)
        return QVariant::fromValue<qint64>(integer);
    const double real = text.trimmed().toDouble(&ok);
    if (ok)
        return real;
    return text;
}

} // namespace

QVariant fromAttribute(AttributeType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case AttributeType::String:
        return value.typeId() == QMetaType::QString ? value : QVariant(value.toString());
    case AttributeType::Integer:
        return QVariant::fromValue<qint64>(value.toLongLong());
    case AttributeType::Boolean:
        return QVariant::fromValue<qint64>(value.toBool() ? 1 : 0);
    case AttributeType::Double:
        return value.toDouble();
    case AttributeType::Date: {
        const QDateTime date = value.toDateTime();
        // A value that does not convert to a date is stored as NULL rather than as a meaningless
        // number of milliseconds.
        if (!date.isValid())
            return {};
        return QVariant::fromValue<qint64>(date.toMSecsSinceEpoch());
    }
    case AttributeType::Binary:
        return value.toByteArray();
    case AttributeType::Transformable:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    }
    return {};
}

QVariant toAttribute(AttributeType type, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (type) {
    case AttributeType::String:
        return stored.toString();
    case AttributeType::Integer:
        return QVariant::fromValue<qint64>(stored.toLongLong());
    case AttributeType::Boolean:
        return stored.toLongLong() != 0;
    case AttributeType::Double:
        return stored.toDouble();
    case AttributeType::Date:
        // Only the instant is stored, so a date set in another time zone comes back as the same
        // moment in UTC.
        return QDateTime::fromMSecsSinceEpoch(stored.toLongLong(), Qt::UTC);
    case AttributeType::Binary:
        return stored.toByteArray();
    case AttributeType::Transformable: {
        const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
        return document.isNull() ? QVariant() : document.toVariant();
    }
    }
    return {};
}

QVariant coerceConstant(AttributeType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case AttributeType::String:
        // QVariant would turn a bool into "true" or "false"; "1" and "0" match the numbers that
        // fromAttribute stores for booleans.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return value.toString();
    case AttributeType::Integer:
    case AttributeType::Boolean:
    case AttributeType::Double:
        switch (value.typeId()) {
        case QMetaType::Bool:
            return QVariant::fromValue<qint64>(value.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return QVariant::fromValue<qint64>(value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return value.toDouble();
        case QMetaType::QString:
            return numberFromText(value.toString());
        default:
            return value.toString();
        }
    case AttributeType::Date:
        // A QDateTime becomes the column's milliseconds; a number is taken as milliseconds
        // already, so 1000 meets a date one second after the epoch.
        if (value.typeId() == QMetaType::QDateTime)
            return fromAttribute(type, value);
        return value.canConvert<qint64>() ? QVariant::fromValue<qint64>(value.toLongLong()) : QVariant(value.toString());
    case AttributeType::Binary:
        return value.toByteArray();
    case AttributeType::Transformable:
        return fromAttribute(type, value);
    }
    return {};
}

int compare(const QVariant &a, const QVariant &b)
{
    const Class ca = classOf(a);
    const Class cb = classOf(b);
    // Across classes the contents do not matter: the number 5 against the text "5" gives 1 - 2 =
    // -1, so the number comes first.
    if (ca != cb)
        return int(ca) - int(cb);
    switch (ca) {
    case Class::Null:
        return 0;
    case Class::Number:
        // Two integers are compared as integers because a double has 53 bits of precision:
        // 9007199254740992 and 9007199254740993 would come out equal.
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    case Class::Text: {
        // SQLite's BINARY collation compares UTF-8 bytes.
        const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
        return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
    }
    case Class::Blob: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
    }
    }
    return 0;
}

// An integer and a real share the number class, so 1 equals 1.0 here, while 1 and the text "1"
// differ.
bool equal(const QVariant &a, const QVariant &b)
{
    return compare(a, b) == 0;
}

} // namespace platform::storedvalue
