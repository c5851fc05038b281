#include "platform/store/PersistentStoreCoordinator.h"

#include "platform/core/PrivateFiles.h"
#include "platform/store/KeyPath.h"
#include "platform/store/StoreSql.h"
#include "platform/store/StoredValue.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QSet>

#include <deque>
#include <unordered_map>

namespace platform {

using keypath::quoted;
using namespace storesql;

namespace {

// For each coordinator, the root entities whose table may hold rows: those with rows when the
// store was opened and those it has inserted into since.
class TablesWithRows {
public:
    void reset(const PersistentStoreCoordinator *coordinator)
    {
        std::lock_guard lock(m_mutex);
        m_roots.remove(coordinator);
    }
    void add(const PersistentStoreCoordinator *coordinator, const EntityDescription *root)
    {
        std::lock_guard lock(m_mutex);
        m_roots[coordinator].insert(root);
    }
    bool contains(const PersistentStoreCoordinator *coordinator, const EntityDescription *root) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_roots.constFind(coordinator);
        return found != m_roots.constEnd() && found->contains(root);
    }

private:
    mutable std::mutex m_mutex;
    QHash<const PersistentStoreCoordinator *, QSet<const EntityDescription *>> m_roots;
};

TablesWithRows &tablesWithRows()
{
    static TablesWithRows *tables = new TablesWithRows; // lives for the process
    return *tables;
}

} // namespace

// The keys and versions that queries gave, kept while the store's data stays as it was: asking
// again walks neither the table nor its index. SQLite's data version of the database changes with
// every commit to it, this connection's own and any other connection's, so lists taken at another
// data version are dropped unused. A few queries are kept; the oldest gives way.
class PersistentStoreCoordinator::KeyLists {
public:
    using Keys = std::vector<std::pair<qint64, qint64>>; // primary key, version
    const Keys *find(unsigned dataVersion, const QString &sql, const QVariantList &binds)
    {
        follow(dataVersion);
        for (const List &list : m_lists) {
            if (list.sql == sql && sameBinds(list.binds, binds))
                return &list.keys;
        }
        return nullptr;
    }
    void keep(unsigned dataVersion, const QString &sql, const QVariantList &binds, Keys keys)
    {
        follow(dataVersion);
        if (m_lists.size() == capacity)
            m_lists.pop_front();
        m_lists.push_back({sql, binds, std::move(keys)});
    }
    void clear() { m_lists.clear(); }

private:
    static constexpr size_t capacity = 8;
    struct List {
        QString sql;
        QVariantList binds;
        Keys keys;
    };
    // Of one type each, not only equal: 1 and 1.0 compare alike but bind differently.
    static bool sameBinds(const QVariantList &a, const QVariantList &b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i].metaType() != b[i].metaType() || a[i].isNull() != b[i].isNull() || a[i] != b[i])
                return false;
        }
        return true;
    }
    void follow(unsigned dataVersion)
    {
        if (dataVersion != m_dataVersion)
            m_lists.clear();
        m_dataVersion = dataVersion;
    }
    unsigned m_dataVersion = 0;
    std::deque<List> m_lists;
};

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model)
    : m_model(std::move(model)), m_keyLists(std::make_unique<KeyLists>())
{
    tablesWithRows().reset(this);
}

PersistentStoreCoordinator::~PersistentStoreCoordinator()
{
    close();
    tablesWithRows().reset(this);
}

bool PersistentStoreCoordinator::addSQLiteStore(const QString &path, StoreError *error)
{
    std::lock_guard lock(m_mutex);
    if (m_db) {
        if (error)
            *error = {StoreError::Kind::NoStore, 0, QStringLiteral("The coordinator has a store already")};
        return false;
    }
    // The store holds the customer's data: the file is made 0600 before SQLite opens it (SQLite
    // would make it 0644), and SQLite then gives its -wal and -shm files the same mode.
    const bool onDisk = !path.isEmpty() && path != QLatin1String(":memory:");
    if (QString reason; onDisk && !makePrivateDatabaseFile(path, &reason)) {
        if (error)
            *error = {StoreError::Kind::Sqlite, SQLITE_CANTOPEN, reason};
        return false;
    }
    try {
        // The coordinator's own lock serialises every use of the connection.
        m_db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        m_db->setBusyTimeout(5000);
        m_db->exec("PRAGMA journal_mode = WAL");
        m_db->exec("PRAGMA synchronous = NORMAL");
        // Reads from the mapped file instead of a system call per page; a larger page cache.
        m_db->exec("PRAGMA mmap_size = 268435456");
        m_db->exec("PRAGMA cache_size = -16384");
        m_path = path;
        if (!migrate(error)) {
            finalizeStatements();
            m_db.reset();
            return false;
        }
    } catch (const SQLite::Exception &exception) {
        finalizeStatements();
        m_db.reset();
        if (error)
            *error = sqliteError(exception);
        return false;
    }
    return true;
}

bool PersistentStoreCoordinator::migrate(StoreError *error)
{
    tablesWithRows().reset(this);
    SQLite::Transaction transaction(*m_db);
    for (const EntityDescription *root : m_model->rootEntities()) {
        const QString table = quoted(root->name());
        m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (_pk INTEGER PRIMARY KEY, _entity TEXT NOT NULL, "
                                  "_version INTEGER NOT NULL DEFAULT 1)")
                       .arg(table)
                       .toStdString());
        QSet<QString> existing;
        {
            SQLite::Statement info(*m_db, QStringLiteral("PRAGMA table_info(%1)").arg(table).toStdString());
            while (info.executeStep())
                existing.insert(QString::fromUtf8(info.getColumn(1).getText()));
        }
        for (const PropertyInfo *column : root->columns()) {
            if (!existing.contains(column->column)) {
                m_db->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(table, quoted(column->column), columnType(column))
                               .toStdString());
                // Rows written before the attribute existed get its default.
                if (column->attribute && column->attribute->defaultValue.isValid()) {
                    QVariantList binds;
                    binds << storedvalue::fromAttribute(column->attribute->type, column->attribute->defaultValue);
                    QString owners;
                    for (const EntityDescription *member : column->owner->hierarchy()) {
                        owners += owners.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
                        binds << member->name();
                    }
                    SQLite::Statement fill(*m_db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE _entity IN (%3)")
                                                      .arg(table, quoted(column->column), owners)
                                                      .toStdString());
                    bindAll(fill, binds);
                    fill.exec();
                }
            }
            const bool indexed = column->kind == PropertyInfo::Kind::ToOne || column->attribute->indexed;
            if (indexed)
                m_db->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                               .arg(quoted(root->name() + QStringLiteral("_") + column->column), table,
                                    quoted(column->column))
                               .toStdString());
        }
        SQLite::Statement maxPk(*m_db, QStringLiteral("SELECT ifnull(max(_pk), 0) FROM %1").arg(table).toStdString());
        maxPk.executeStep();
        m_lastPk.insert(root, maxPk.getColumn(0).getInt64());
        if (m_lastPk.value(root) > 0)
            tablesWithRows().add(this, root);
    }
    transaction.commit();
    Q_UNUSED(error);
    return true;
}

QString PersistentStoreCoordinator::storePath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

void PersistentStoreCoordinator::close()
{
    std::lock_guard lock(m_mutex);
    finalizeStatements();
    m_db.reset();
}

bool PersistentStoreCoordinator::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_db != nullptr;
}

void PersistentStoreCoordinator::setMemoryMapSize(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_db) // a pragma that cannot fail on an open connection; a refusal leaves the setting as it was
        sqlite3_exec(m_db->getHandle(), QByteArray("PRAGMA mmap_size = " + QByteArray::number(std::max<qint64>(0, bytes))).constData(),
                     nullptr, nullptr, nullptr);
}

bool PersistentStoreCoordinator::requireOpen(StoreError *error) const
{
    if (m_db)
        return true;
    if (error)
        *error = {StoreError::Kind::NoStore, 0, QStringLiteral("The store is not open")};
    return false;
}

SQLite::Statement &PersistentStoreCoordinator::statement(const QString &sql)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.insert(sql, std::make_shared<SQLite::Statement>(*m_db, sql.toStdString()));
    SQLite::Statement &statement = **found;
    statement.reset();
    statement.clearBindings();
    return statement;
}

qint64 PersistentStoreCoordinator::newPrimaryKey(const EntityDescription *root)
{
    std::lock_guard lock(m_mutex);
    return ++m_lastPk[root];
}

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

SQLite::Statement &PersistentStoreCoordinator::cachedStatement(const QByteArray &key, const std::function<QString()> &makeSql)
{
    auto found = m_keyedStatements.find(key);
    if (found == m_keyedStatements.end())
        found = m_keyedStatements.insert(key, std::make_shared<SQLite::Statement>(*m_db, makeSql().toStdString()));
    SQLite::Statement &statement = **found;
    statement.reset();
    statement.clearBindings();
    return statement;
}

sqlite3_stmt *PersistentStoreCoordinator::rawStatement(const QString &sql, StoreError *error)
{
    auto found = m_rawStatements.find(sql);
    if (found == m_rawStatements.end()) {
        sqlite3_stmt *prepared = nullptr;
        const QByteArray text = sql.toUtf8();
        const int status = sqlite3_prepare_v3(m_db->getHandle(), text.constData(), int(text.size()),
                                              SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        if (status != SQLITE_OK) {
            if (error)
                *error = {StoreError::Kind::Sqlite, status, QString::fromUtf8(sqlite3_errmsg(m_db->getHandle()))};
            sqlite3_finalize(prepared);
            return nullptr;
        }
        found = m_rawStatements.insert(sql, prepared);
    }
    sqlite3_reset(*found);
    sqlite3_clear_bindings(*found);
    return *found;
}

void PersistentStoreCoordinator::finalizeStatements()
{
    for (sqlite3_stmt *statement : std::as_const(m_rawStatements))
        sqlite3_finalize(statement);
    m_rawStatements.clear();
    m_statements.clear();
    m_keyedStatements.clear();
    m_keyLists->clear();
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

bool PersistentStoreCoordinator::commit(const std::vector<Change> &changes, std::vector<qint64> &versions,
                                        StoreError *error)
{
    std::lock_guard lock(m_mutex);
    if (!requireOpen(error))
        return false;
    versions.assign(changes.size(), 0);
    // Each entity's insert statement and the slots it binds, looked up once per commit.
    struct InsertPlan {
        sqlite3_stmt *statement = nullptr;
        QByteArray entityName;
        std::vector<int> columnSlots;
        bool firstInCommit = true;
    };
    std::unordered_map<const EntityDescription *, InsertPlan> plans;
    std::vector<char> textBuffer; // the text of the row being inserted
    try {
        SQLite::Transaction transaction(*m_db);
        for (size_t c = 0; c < changes.size(); ++c) {
            const Change &change = changes[c];
            const EntityDescription *root = change.id.root;
            const auto &columns = root->columns();
            const QString &rootName = root->name();
            const auto table = [&rootName] { return quoted(rootName); };
            switch (change.kind) {
            case Change::Kind::Insert: {
                // The hot path of every import: raw statements, one per entity, and the values
                // bound without copies. Only the columns of this entity's line; those of sibling
                // entities stay NULL.
                auto plan = plans.find(change.entity);
                if (plan == plans.end()) {
                    InsertPlan made;
                    made.entityName = change.entity->name().toUtf8();
                    QString names = QStringLiteral("_pk, _entity, _version");
                    QString marks = QStringLiteral("?, ?, 1");
                    for (const PropertyInfo *column : columns) {
                        if (change.entity->isKindOf(column->owner)) {
                            names += QStringLiteral(", ") + quoted(column->column);
                            marks += QStringLiteral(", ?");
                            made.columnSlots.push_back(column->slot);
                        }
                    }
                    made.statement = rawStatement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table(), names, marks), error);
                    if (!made.statement)
                        return false;
                    plan = plans.emplace(change.entity, std::move(made)).first;
                }
                if (plan->second.firstInCommit) {
                    tablesWithRows().add(this, root);
                    plan->second.firstInCommit = false;
                }
                sqlite3_stmt *insert = plan->second.statement;
                sqlite3_bind_int64(insert, 1, change.id.pk);
                sqlite3_bind_text(insert, 2, plan->second.entityName.constData(), int(plan->second.entityName.size()),
                                  SQLITE_STATIC);
                bindRow(insert, 3, *change.values, plan->second.columnSlots, textBuffer);
                const int status = sqlite3_step(insert);
                sqlite3_reset(insert);
                sqlite3_clear_bindings(insert);
                if (status != SQLITE_DONE) {
                    if (error)
                        *error = {StoreError::Kind::Sqlite, status, QString::fromUtf8(sqlite3_errmsg(m_db->getHandle()))};
                    return false; // the transaction rolls back
                }
                versions[c] = 1;
                break;
            }
            case Change::Kind::Update: {
                const std::vector<char> &dirty = *change.dirty;
                const std::vector<QVariant> &values = *change.values;
                QByteArray key = "U" + root->name().toUtf8() + ':';
                for (const PropertyInfo *column : columns)
                    key += dirty.size() > size_t(column->slot) && dirty[column->slot] ? '1' : '0';
                SQLite::Statement &update = cachedStatement(key, [&] {
                    QString assignments = QStringLiteral("_version = _version + 1");
                    for (const PropertyInfo *column : columns) {
                        if (key.at(key.indexOf(':') + 1 + column->slot) == '1')
                            assignments += QStringLiteral(", %1 = ?").arg(quoted(column->column));
                    }
                    return QStringLiteral("UPDATE %1 SET %2 WHERE _pk = ? RETURNING _version").arg(table(), assignments);
                });
                int index = 1;
                for (const PropertyInfo *column : columns) {
                    if (dirty.size() > size_t(column->slot) && dirty[column->slot])
                        bindValue(update, index++, values[column->slot]);
                }
                update.bind(index, static_cast<int64_t>(change.id.pk));
                if (update.executeStep())
                    versions[c] = update.getColumn(0).getInt64();
                update.reset();
                // A row deleted by a batch delete meanwhile stays deleted.
                break;
            }
            case Change::Kind::Delete: {
                SQLite::Statement &remove = cachedStatement("D" + root->name().toUtf8(), [&] {
                    return QStringLiteral("DELETE FROM %1 WHERE _pk = ?").arg(table());
                });
                remove.bind(1, static_cast<int64_t>(change.id.pk));
                remove.exec();
                break;
            }
            }
        }
        transaction.commit();
    } catch (const SQLite::Exception &exception) {
        if (error)
            *error = sqliteError(exception);
        return false;
    }
    return true;
}

std::optional<int> PersistentStoreCoordinator::execute(const BatchDeleteRequest &request, StoreError *error)
{
    std::lock_guard lock(m_mutex);
    if (!requireOpen(error))
        return std::nullopt;
    const EntityDescription *entity = m_model->entityNamed(request.fetchRequest.entityName);
    if (!entity) {
        if (error)
            *error = {StoreError::Kind::UnknownProperty, 0,
                      QStringLiteral("No entity named \"%1\"").arg(request.fetchRequest.entityName)};
        return std::nullopt;
    }
    const EntityDescription *root = entity->rootEntity();
    QVariantList binds;
    QString where = entityFilter(entity, binds) + QStringLiteral(" AND ");
    if (!keypath::renderSql(*m_model, entity, request.fetchRequest.predicate, where, binds, error))
        return std::nullopt;
    const QString matching = QStringLiteral("SELECT t0._pk FROM %1 AS t0 WHERE %2").arg(quoted(root->name()), where);
    try {
        SQLite::Transaction transaction(*m_db);
        // References to the deleted rows become unset.
        for (const auto &other : m_model->entities()) {
            for (const auto &relationship : other->ownRelationships()) {
                if (relationship->toMany || m_model->entityNamed(relationship->destination)->rootEntity() != root)
                    continue;
                const PropertyInfo *info = other->property(relationship->name);
                SQLite::Statement nullify(*m_db, QStringLiteral("UPDATE %1 SET %2 = NULL, _version = _version + 1 "
                                                                "WHERE %2 IN (%3)")
                                                     .arg(quoted(other->rootEntity()->name()),
                                                          quoted(info->column), matching)
                                                     .toStdString());
                bindAll(nullify, binds);
                nullify.exec();
            }
        }
        SQLite::Statement remove(*m_db, QStringLiteral("DELETE FROM %1 WHERE _pk IN (%2)")
                                            .arg(quoted(root->name()), matching)
                                            .toStdString());
        bindAll(remove, binds);
        const int count = remove.exec();
        transaction.commit();
        return count;
    } catch (const SQLite::Exception &exception) {
        if (error)
            *error = sqliteError(exception);
        return std::nullopt;
    }
}

} // namespace platform
