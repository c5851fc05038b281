#pragma once

// Internal to platform/store: how the coordinator speaks SQL. Column types of the model's
// properties, values bound to statements and read from their columns (through SQLiteCpp and
// through raw statements alike), and the pieces of SQL every entity's query shares.

#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoreError.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

struct sqlite3_stmt;

namespace SQLite {
class Exception;
class Statement;
} // namespace SQLite

namespace platform::storesql {

// The SQLite column type of a property's column.
QString columnType(const PropertyInfo *info);

// Binds a stored value (null, qint64, double, bytes or text) to parameter `index` (1-based).
void bindValue(SQLite::Statement &statement, int index, const QVariant &value);
void bindAll(SQLite::Statement &statement, const QVariantList &binds, int first = 1);
void bindRaw(sqlite3_stmt *statement, int index, const QVariant &value);
// Binds values[slot] for each of `columnSlots` to the parameters from `first` on, for one step of the
// statement: text is encoded into `buffer` and bytes are read in place, without copies, so both
// `values` and `buffer` must stay as they are until the statement has stepped and its bindings
// are cleared.
void bindRow(sqlite3_stmt *statement, int first, const std::vector<QVariant> &values, const std::vector<int> &columnSlots,
             std::vector<char> &buffer);

// A column's value in its stored form (qint64, double, QString, QByteArray, or invalid for NULL).
QVariant readColumn(const SQLite::Statement &statement, int index);
QVariant readRaw(sqlite3_stmt *statement, int index);
QString readText(const SQLite::Statement &statement, int index);

StoreError sqliteError(const SQLite::Exception &exception);

// The condition that keeps the rows of `entity` and the entities below it in its root's table
// ("t0"), its values appended to `binds`; "1" for the whole table.
QString entityFilter(const EntityDescription *entity, QVariantList &binds);
// The row header (_pk, _entity, _version) and every column of the root's table, from "t0".
QString selectColumns(const EntityDescription *root);

} // namespace platform::storesql
