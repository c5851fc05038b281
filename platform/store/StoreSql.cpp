/*
 * Carries values between QVariant and SQLite and builds SQL fragments for the store's statements.
 * One set of functions works through SQLiteCpp, the other on raw sqlite3 statements; in both an
 * invalid variant is bound as NULL, and reading goes by the type of the stored value, not that of
 * the column. bindRow is the one that hands SQLite pointers instead of copies, so its caller must
 * leave the row's values and the buffer untouched until the statement has been stepped and its
 * bindings are cleared. The fragments expect the table under the alias t0.
 */
#include "platform/store/StoreSql.h"

#include "platform/store/KeyPath.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace platform::storesql {

using keypath::quoted;

QString columnType(const PropertyInfo *info)
{
    // Tested first, because the switch below reads the attribute, which is meant for the other
    // kinds of property. The column of a to-one relationship holds the key of the row it refers
    // to.
    if (info->kind == PropertyInfo::Kind::ToOne)
        return QStringLiteral("INTEGER");
    switch (info->attribute->type) {
    case AttributeType::String:
    case AttributeType::Transformable:
        return QStringLiteral("TEXT");
    case AttributeType::Integer:
    case AttributeType::Boolean:
    case AttributeType::Date:
        return QStringLiteral("INTEGER");
    case AttributeType::Double:
        return QStringLiteral("REAL");
    case AttributeType::Binary:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

// Only qint64, double and byte arrays keep their own type. Other values go in as text: a QVariant
// holding the int 5 is bound as "5", so integers should arrive as qint64.
void bindValue(SQLite::Statement &statement, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        statement.bind(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
        statement.bind(index, static_cast<int64_t>(value.toLongLong()));
        break;
    case QMetaType::Double:
        statement.bind(index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLiteCpp copies the bytes here, so the local array may go at the end of the case.
        statement.bind(index, bytes.constData(), int(bytes.size()));
        break;
    }
    default:
        statement.bind(index, value.toString().toStdString());
        break;
    }
}

// Value i goes to placeholder first + i, so three values from 1 on fill 1, 2 and 3.
void bindAll(SQLite::Statement &statement, const QVariantList &binds, int first)
{
    for (int i = 0; i < binds.size(); ++i)
        bindValue(statement, first + i, binds[i]);
}

QVariant readColumn(const SQLite::Statement &statement, int index)
{
    const SQLite::Column column = statement.getColumn(index);
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(column.getInt64());
    case SQLITE_FLOAT:
        return column.getDouble();
    case SQLITE_TEXT: {
        const char *text = column.getText();
        return QString::fromUtf8(text, column.getBytes());
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(column.getBlob());
        return QByteArray(data, column.getBytes());
    }
    default:
        return {};
    }
}

namespace {

// Room that utf8Into needs for a text: three bytes for each UTF-16 unit at the most.
size_t utf8Room(QStringView text)
{
    // A character of one unit takes up to 3 bytes, and a surrogate pair takes 4 for its two units.
    // "a€" thus gets 6 bytes of room and uses 4.
    return size_t(text.size()) * 3;
}

// Writes `text` as UTF-8 from `out` on (utf8Room(text) bytes) and returns the end; null for a text
// with a lone surrogate, which bindTextCopy stores as QString::toUtf8() writes it. Plain ASCII,
// most values, is copied as it is; the rest goes through a stateless encoder, so that each value
// is encoded on its own.
char *utf8Into(QStringView text, char *out)
{
    const QChar *characters = text.constData();
    const qsizetype size = text.size();
    qsizetype ascii = 0;
    while (ascii < size && characters[ascii].unicode() < 0x80) {
        out[ascii] = char(characters[ascii].unicode());
        ++ascii;
    }
    // An empty text ends here too, with the end equal to the start.
    if (ascii == size)
        return out + ascii;
    // Encodes the text again from its first character, writing over the ASCII part copied above.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    char *end = encoder.appendToBuffer(out, text);
    return encoder.hasError() ? nullptr : end;
}

void bindTextCopy(sqlite3_stmt *statement, int index, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because utf8 is gone on
    // return.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Text goes to SQLite as UTF-8, encoded into a buffer of the thread's that SQLite copies from: no
// allocation per value.
void bindText(sqlite3_stmt *statement, int index, QStringView text)
{
    // Kept between calls and grown when a text needs more room, never shrunk.
    thread_local std::vector<char> buffer;
    if (buffer.size() < utf8Room(text))
        buffer.resize(std::max(utf8Room(text), size_t(256)));
    const char *end = utf8Into(text, buffer.data());
    if (!end) {
        bindTextCopy(statement, index, text);
        return;
    }
    // Has to be copied by SQLite, as the next value bound on this thread overwrites the buffer.
    sqlite3_bind_text(statement, index, buffer.data(), int(end - buffer.data()), SQLITE_TRANSIENT);
}

} // namespace

void bindRaw(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QString:
        // The variant holds a QString here, so it can be read in place; the default case has to
        // make one first.
        bindText(statement, index, *static_cast<const QString *>(value.constData()));
        break;
    default:
        bindText(statement, index, value.toString());
        break;
    }
}

// Binds values[slot] for each of columnSlots to consecutive placeholders from first on: with first
// 3 and slots 0, 2 and 5, these values go to placeholders 3, 4 and 5. NULLs use up a placeholder
// as well, so the count always fits the statement's marks.
void bindRow(sqlite3_stmt *statement, int first, const std::vector<QVariant> &values, const std::vector<int> &columnSlots,
             std::vector<char> &buffer)
{
    // Room for every text of the row first: the buffer must not move once a value points into it.
    size_t needed = 0;
    for (const int slot : columnSlots) {
        const QVariant &value = values[slot];
        if (value.metaType() == QMetaType::fromType<QString>())
            needed += utf8Room(*static_cast<const QString *>(value.constData()));
    }
    // Growing at least twofold spares later rows a new allocation: a buffer of 256 bytes that
    // needs 300 becomes 512. The empty() test makes sure of a real address even when no byte is
    // needed, because SQLite binds a null pointer as NULL, not as an empty text.
    if (buffer.empty() || buffer.size() < needed)
        buffer.resize(std::max({needed, buffer.size() * 2, size_t(256)}));
    char *next = buffer.data();
    int index = first;
    for (const int slot : columnSlots) {
        const QVariant &value = values[slot];
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(statement, index);
            break;
        case QMetaType::LongLong:
            // Read in place, without conversion, which holds because the case has established the
            // exact type.
            sqlite3_bind_int64(statement, index, *static_cast<const qint64 *>(value.constData()));
            break;
        case QMetaType::Double:
            sqlite3_bind_double(statement, index, *static_cast<const double *>(value.constData()));
            break;
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(value.constData());
            if (text.isNull()) { // as bindRaw: a null text is NULL
                sqlite3_bind_null(statement, index);
                break;
            }
            char *end = utf8Into(text, next);
            if (!end) {
                // next stays where it is, so the following text overwrites whatever the failed
                // encoding left there.
                bindTextCopy(statement, index, text);
                break;
            }
            // Each text starts where the one before ended: "ab" takes bytes 0 and 1, and a "€"
            // after it bytes 2 to 4. The room was summed up for the whole row, so the buffer
            // neither overflows nor moves.
            sqlite3_bind_text(statement, index, next, int(end - next), SQLITE_STATIC);
            next = end;
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
            if (bytes.isNull())
                sqlite3_bind_null(statement, index);
            else
                sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
            break;
        }
        default:
            // bindRaw has SQLite copy text and bytes, so the temporary text it makes for such a
            // value may go at once.
            bindRaw(statement, index, value);
            break;
        }
        ++index;
    }
}

// Text and blobs are copied out, so the result stays valid after the next step or reset, which
// ends the life of SQLite's own pointers. NULL comes back as an invalid variant.
QVariant readRaw(sqlite3_stmt *statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index);
    case SQLITE_TEXT: {
        // The text is fetched before its length, as fetching may convert it and so change the
        // number of bytes.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, index));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, index));
        return QByteArray(data, sqlite3_column_bytes(statement, index));
    }
    default:
        return {};
    }
}

// A NULL column gives an empty text, since getText falls back to an empty string.
QString readText(const SQLite::Statement &statement, int index)
{
    const SQLite::Column column = statement.getColumn(index);
    return QString::fromUtf8(column.getText(), column.getBytes());
}

// For errors that SQLiteCpp throws; the raw insert in commit reports a status instead and fills in
// its error there.
StoreError sqliteError(const SQLite::Exception &exception)
{
    return {StoreError::Kind::Sqlite, exception.getErrorCode(), QString::fromUtf8(exception.what())};
}

// Appends one name to binds for each question mark it writes, so the caller has to place the
// filter in its SQL in the same order as its other values. An entity with two others below it
// gives "t0._entity IN (?,?,?)". The names are the ones commit writes to _entity. The answer for a
// whole table is "1", not an empty text, so that " AND " can follow it.
QString entityFilter(const EntityDescription *entity, QVariantList &binds)
{
    // The whole table needs no filter; otherwise the rows of this entity and those below it.
    if (entity == entity->rootEntity() && entity->hierarchy().size() == entity->rootEntity()->hierarchy().size())
        return QStringLiteral("1");
    QString marks;
    for (const EntityDescription *member : entity->hierarchy()) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        binds << member->name();
    }
    return QStringLiteral("t0._entity IN (%1)").arg(marks);
}

// The three fixed columns come first, so the property at position i of root->columns() is read at
// index 3 + i; code that reads rows by index depends on this order.
QString selectColumns(const EntityDescription *root)
{
    QString columns = QStringLiteral("t0._pk, t0._entity, t0._version");
    for (const PropertyInfo *column : root->columns())
        columns += QStringLiteral(", t0.") + quoted(column->column);
    return columns;
}

} // namespace platform::storesql
