// The coordinator's reading: the rows a fetch asks for, and one row by its key.

#include "platform/store/PersistentStoreCoordinator.h"

#include "platform/store/KeyPath.h"
#include "platform/store/PersistentStoreBookkeeping.h"
#include "platform/store/StoreSql.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace platform {

using keypath::quoted;
using namespace storesql;

using storedetail::tablesWithRows;

// Holds a read transaction on the connection for the life of the guard, unless one is open
// already. Reading needs no commit: the end only gives the snapshot up.
class PersistentStoreCoordinator::ReadTransaction {
public:
    explicit ReadTransaction(PersistentStoreCoordinator &coordinator)
        : m_db(coordinator.m_db->getHandle())
    {
        if (!sqlite3_get_autocommit(m_db))
            return;
        m_begin = coordinator.rawStatement(QStringLiteral("BEGIN"), nullptr);
        m_end = coordinator.rawStatement(QStringLiteral("COMMIT"), nullptr);
        if (!m_begin || !m_end || sqlite3_step(m_begin) != SQLITE_DONE)
            m_end = nullptr;
        if (m_begin)
            sqlite3_reset(m_begin);
    }
    ~ReadTransaction()
    {
        if (!m_end)
            return;
        const int status = sqlite3_step(m_end);
        sqlite3_reset(m_end);
        if (status != SQLITE_DONE && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_begin = nullptr;
    sqlite3_stmt *m_end = nullptr;
};

std::optional<unsigned> PersistentStoreCoordinator::currentDataVersion()
{
    // Current only while this connection holds a read transaction on the database; a read of the
    // database's header starts one, which an open transaction keeps until its end.
    sqlite3 *db = m_db->getHandle();
    if (sqlite3_get_autocommit(db))
        return std::nullopt;
    sqlite3_stmt *probe = rawStatement(QStringLiteral("PRAGMA schema_version"), nullptr);
    if (!probe)
        return std::nullopt;
    std::optional<unsigned> version;
    unsigned value = 0;
    if (sqlite3_step(probe) == SQLITE_ROW && sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &value) == SQLITE_OK)
        version = value;
    sqlite3_reset(probe);
    return version;
}

bool PersistentStoreCoordinator::fetchRows(const EntityDescription *entity, const Predicate &predicate,
                                           const std::vector<SortDescriptor> &sort, std::optional<int> limit,
                                           bool allValues, const WantValues &wantValues, std::vector<Row> &rows,
                                           StoreError *error)
{
    std::lock_guard lock(m_mutex);
    if (!requireOpen(error))
        return false;
    const EntityDescription *root = entity->rootEntity();
    QVariantList binds;
    QString rest = QStringLiteral(" FROM %1 AS t0 WHERE %2 AND ").arg(quoted(root->name()), entityFilter(entity, binds));
    if (!keypath::renderSql(*m_model, entity, predicate, rest, binds, error))
        return false;
    QString order;
    for (const SortDescriptor &descriptor : sort) {
        const PropertyInfo *info = entity->property(descriptor.key);
        if (!info || info->kind == PropertyInfo::Kind::ToMany) {
            if (error)
                *error = {StoreError::Kind::UnknownProperty, 0,
                          QStringLiteral("Cannot sort \"%1\" by \"%2\"").arg(entity->name(), descriptor.key)};
            return false;
        }
        order += QStringLiteral("t0.%1 %2, ").arg(quoted(info->column), descriptor.ascending ? "ASC" : "DESC");
    }
    rest += QStringLiteral(" ORDER BY ") + order + QStringLiteral("t0._pk ASC");
    if (limit) {
        rest += QStringLiteral(" LIMIT ?");
        binds << QVariant::fromValue<qint64>(std::max(0, *limit));
    }

    // Once the request is known to be sound: this connection is the store's only writer (its
    // primary keys count on that too), so a table that was empty when the store was opened and
    // that it never wrote to has no rows to read. An import into a new store looks up every
    // object it brings in before it makes it.
    if (!tablesWithRows().contains(this, root))
        return true;

    // The hot path of every fetch, on the C interface directly. First only keys and versions:
    // a row whose object the context holds at the same version costs no more than that.
    const auto step = [&](sqlite3_stmt *query, const std::function<void(sqlite3_stmt *)> &take) {
        for (int i = 0; i < binds.size(); ++i)
            bindRaw(query, i + 1, binds[i]);
        int status;
        while ((status = sqlite3_step(query)) == SQLITE_ROW)
            take(query);
        sqlite3_reset(query);
        if (status == SQLITE_DONE)
            return true;
        if (error)
            *error = {StoreError::Kind::Sqlite, status, QString::fromUtf8(sqlite3_errmsg(m_db->getHandle()))};
        return false;
    };
    const int columnCount = int(root->columns().size());
    const auto &members = root->hierarchy();
    const auto fill = [&](sqlite3_stmt *query, Row &row) {
        row.version = sqlite3_column_int64(query, 2);
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 1)),
                                               sqlite3_column_bytes(query, 1));
        for (const EntityDescription *member : members) {
            if (member->name() == name) {
                row.entity = member;
                break;
            }
        }
        row.hasValues = true;
        row.values.resize(columnCount);
        for (int i = 0; i < columnCount; ++i)
            row.values[i] = readRaw(query, 3 + i);
    };
    if (allValues) {
        sqlite3_stmt *all = rawStatement(QStringLiteral("SELECT ") + selectColumns(root) + rest, error);
        return all && step(all, [&](sqlite3_stmt *query) {
            Row row;
            row.id = {root, sqlite3_column_int64(query, 0)};
            fill(query, row);
            if (row.entity) // a row of an entity that this model no longer has is left out
                rows.push_back(std::move(row));
        });
    }

    const QString keysSql = QStringLiteral("SELECT t0._pk, t0._version") + rest;
    sqlite3_stmt *keys = rawStatement(keysSql, error);
    if (!keys)
        return false;
    // Both passes read one snapshot, in one read transaction (outside a transaction each statement
    // would take and drop its own).
    ReadTransaction transaction(*this);
    const size_t first = rows.size();
    const std::optional<unsigned> dataVersion = currentDataVersion();
    if (const KeyLists::Keys *known = dataVersion ? m_keyLists->find(*dataVersion, keysSql, binds) : nullptr) {
        rows.resize(first + known->size());
        for (size_t i = 0; i < known->size(); ++i) {
            rows[first + i].id = {root, (*known)[i].first};
            rows[first + i].version = (*known)[i].second;
        }
    } else {
        if (!step(keys, [&](sqlite3_stmt *query) {
                Row &row = rows.emplace_back();
                row.id = {root, sqlite3_column_int64(query, 0)};
                row.version = sqlite3_column_int64(query, 1);
            }))
            return false;
        if (dataVersion) {
            KeyLists::Keys found;
            found.reserve(rows.size() - first);
            for (size_t i = first; i < rows.size(); ++i)
                found.emplace_back(rows[i].id.pk, rows[i].version);
            m_keyLists->keep(*dataVersion, keysSql, binds, std::move(found));
        }
    }
    std::vector<char> want(rows.size() - first, 0);
    if (!want.empty())
        wantValues(rows.data() + first, want.size(), want);
    QHash<qint64, size_t> needed; // primary key -> index in rows
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i])
            needed.insert(rows[first + i].id.pk, first + i);
    }
    if (needed.isEmpty())
        return true;

    // Then the values of the rows that need them: in one pass over the same rows when most do,
    // else (and for a few rows, whose values would otherwise go through the sort) one lookup each.
    constexpr qsizetype fewRows = 8;
    if (needed.size() > fewRows && needed.size() * 2 > qsizetype(rows.size() - first)) {
        sqlite3_stmt *all = rawStatement(QStringLiteral("SELECT ") + selectColumns(root) + rest, error);
        if (!all || !step(all, [&](sqlite3_stmt *query) {
                const auto found = needed.constFind(sqlite3_column_int64(query, 0));
                if (found != needed.constEnd())
                    fill(query, rows[*found]);
            }))
            return false;
    } else {
        sqlite3_stmt *one = rawStatement(
            QStringLiteral("SELECT %1 FROM %2 AS t0 WHERE t0._pk = ?").arg(selectColumns(root), quoted(root->name())), error);
        if (!one)
            return false;
        for (auto it = needed.cbegin(); it != needed.cend(); ++it) {
            sqlite3_reset(one);
            sqlite3_bind_int64(one, 1, it.key());
            if (sqlite3_step(one) == SQLITE_ROW)
                fill(one, rows[it.value()]);
        }
        sqlite3_reset(one);
    }
    // Rows of an entity that this model no longer has are left out.
    rows.erase(std::remove_if(rows.begin() + first, rows.end(),
                              [&](const Row &row) { return needed.contains(row.id.pk) && !row.entity; }),
               rows.end());
    return true;
}

std::optional<PersistentStoreCoordinator::Row> PersistentStoreCoordinator::row(const ObjectID &id, StoreError *error)
{
    std::lock_guard lock(m_mutex);
    if (!requireOpen(error))
        return std::nullopt;
    const EntityDescription *root = id.root;
    try {
        SQLite::Statement &query = statement(
            QStringLiteral("SELECT %1 FROM %2 AS t0 WHERE t0._pk = ?").arg(selectColumns(root), quoted(root->name())));
        query.bind(1, static_cast<int64_t>(id.pk));
        if (!query.executeStep())
            return std::nullopt;
        Row row;
        row.id = id;
        const QString name = readText(query, 1);
        for (const EntityDescription *member : root->hierarchy()) {
            if (member->name() == name)
                row.entity = member;
        }
        row.version = query.getColumn(2).getInt64();
        row.hasValues = true;
        row.values.resize(root->columns().size());
        for (size_t i = 0; i < root->columns().size(); ++i)
            row.values[i] = readColumn(query, 3 + int(i));
        query.reset();
        if (!row.entity)
            return std::nullopt;
        return row;
    } catch (const SQLite::Exception &exception) {
        if (error)
            *error = sqliteError(exception);
        return std::nullopt;
    }
}

} // namespace platform
