/*
 * Opens a SQLite file, brings its tables up to the model, and keeps the prepared statements and
 * key counters that reading and writing draw on. addSQLiteStore() sets up the connection and runs
 * migrate(), which also seeds the counters behind newPrimaryKey(). The private helpers take no
 * lock of their own: their callers hold m_mutex, and those that prepare statements need m_db open.
 * SQLiteCpp calls report failure by throwing, the C interface by status codes, so both styles meet
 * here. Whatever drops m_db calls finalizeStatements() first.
 */
#include "platform/store/PersistentStoreCoordinator.h"

#include "platform/core/PrivateFiles.h"
#include "platform/store/KeyPath.h"
#include "platform/store/PersistentStoreBookkeeping.h"
#include "platform/store/StoreSql.h"
#include "platform/store/StoredValue.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QSet>

namespace platform {

using keypath::quoted;
using namespace storesql;

using storedetail::tablesWithRows;

namespace {
// How long a statement waits for another connection that holds the store's files.
constexpr int kBusyTimeoutMs = 5000;
} // namespace

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model)
    : m_model(std::move(model)), m_keyLists(std::make_unique<KeyLists>())
{
    // The registry outlives coordinators and is keyed by address, so an entry left by an earlier
    // object at this address would be taken for this one's.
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
    // Only an open connection refuses a second store; after close() the coordinator can open one
    // again.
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
        m_db->setBusyTimeout(kBusyTimeoutMs);
        m_db->exec("PRAGMA journal_mode = WAL");
        // With write-ahead logging this syncs at checkpoints rather than at each commit: a power
        // cut may lose the latest commits but does not corrupt the file.
        m_db->exec("PRAGMA synchronous = NORMAL");
        // A deleted row's bytes are overwritten, not left in a free page for anyone who reads the file.
        m_db->exec("PRAGMA secure_delete = ON");
        // Reads from the mapped file instead of a system call per page; a larger page cache.
        m_db->exec("PRAGMA mmap_size = 268435456");
        // A negative size counts KiB, so this is 16 MiB.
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

// Adds what the file lacks and removes nothing, so running it on a current file changes no table.
// Failures leave as SQLite exceptions, which addSQLiteStore() turns into its error; the
// transaction's destructor then rolls back every table's changes together.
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
            // Column 1 of table_info is the column name. The scope ends the statement before the
            // table is altered.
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
                    // The order follows the placeholders: the default for SET first, then the
                    // entity names. If hierarchy() gives two members, the list is "?,?" and three
                    // values are bound. Rows of other entities in the shared table keep NULL.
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
            // Tested for existing columns too, so an attribute that a newer model marks as indexed
            // gets its index in an old file. The kind is checked first because a to-one column has
            // no attribute to look at.
            const bool indexed = column->kind == PropertyInfo::Kind::ToOne || column->attribute->indexed;
            if (indexed)
                m_db->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                               .arg(quoted(root->name() + QStringLiteral("_") + column->column), table,
                                    quoted(column->column))
                               .toStdString());
        }
        // Seeds the key counter: a largest key of 41 makes 42 the next one, and an empty table
        // gives 0, so its first key is 1.
        SQLite::Statement maxPk(*m_db, QStringLiteral("SELECT ifnull(max(_pk), 0) FROM %1").arg(table).toStdString());
        maxPk.executeStep();
        m_lastPk.insert(root, maxPk.getColumn(0).getInt64());
        // fetchRows() returns no rows for a root not registered here, without asking SQLite, so a
        // table that has rows must be added.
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
    // Statements belong to the connection and have to be finalized before it can close fully.
    // m_path stays, so storePath() still names the file afterwards.
    finalizeStatements();
    m_db.reset();
}

bool PersistentStoreCoordinator::eraseDeletedRows(StoreError *error)
{
    std::lock_guard lock(m_mutex);
    if (!m_db) {
        if (error)
            *error = {StoreError::Kind::NoStore, 0, QStringLiteral("No store is open")};
        return false;
    }
    // Another connection that reads the file holds the log: it cannot be emptied until that one is
    // done. That is not waited for (the caller may be the main thread): the checkpoint copies what it
    // can and answers busy at once, which is a failure, to be tried again later.
    sqlite3 *handle = m_db->getHandle();
    // The timeout is a setting of the whole connection, so it is put back right after the
    // checkpoint; otherwise later statements would fail at once instead of waiting.
    sqlite3_busy_timeout(handle, 0);
    const int result = sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    if (result == SQLITE_OK)
        return true;
    if (error) {
        *error = {StoreError::Kind::Sqlite, result,
                  result == SQLITE_BUSY ? QStringLiteral("Another connection reads the store: its log still holds the deleted rows")
                                        : QString::fromUtf8(sqlite3_errmsg(handle))};
    }
    return false;
}

bool PersistentStoreCoordinator::isBusy(const StoreError &error)
{
    // The low byte is the primary result code. Extended codes add detail above it: 517 is 2 * 256
    // + 5, and 517 & 0xFF gives 5, SQLITE_BUSY.
    return error.kind == StoreError::Kind::Sqlite && (error.code & 0xFF) == SQLITE_BUSY;
}

bool PersistentStoreCoordinator::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_db != nullptr;
}

void PersistentStoreCoordinator::setMemoryMapSize(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    // Negative sizes become 0, because SQLite reads a negative one as a request for its default.
    // Without an open store the call does nothing and the size is not remembered.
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

// Each SQL text has one shared statement, so asking for the same text again resets the one a
// caller may still be stepping. Finish with it first. A text that fails to prepare throws and is
// not kept.
SQLite::Statement &PersistentStoreCoordinator::statement(const QString &sql)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.insert(sql, std::make_shared<SQLite::Statement>(*m_db, sql.toStdString()));
    SQLite::Statement &statement = **found;
    statement.reset();
    // Resetting alone keeps the old bindings; clearing them makes a parameter left unbound NULL
    // instead of the last caller's value.
    statement.clearBindings();
    return statement;
}

qint64 PersistentStoreCoordinator::newPrimaryKey(const EntityDescription *root)
{
    std::lock_guard lock(m_mutex);
    // Counts in memory only: a key whose object is never saved leaves a gap, until opening a store
    // seeds the counter again from the table.
    return ++m_lastPk[root];
}

// The key must stand for exactly one SQL text, since a later call with the same key gets the first
// statement whatever its makeSql would return.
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

// The C interface's counterpart of statement(): null with the error filled in instead of an
// exception. The cache owns the returned handle, so callers reset it but never finalize it.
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
    // The status is ignored because reset repeats the error of the statement's previous run, which
    // says nothing about the next one.
    sqlite3_reset(*found);
    sqlite3_clear_bindings(*found);
    return *found;
}

void PersistentStoreCoordinator::finalizeStatements()
{
    // Raw handles have no owner object and need finalizing by hand; the other two maps release
    // theirs when cleared.
    for (sqlite3_stmt *statement : std::as_const(m_rawStatements))
        sqlite3_finalize(statement);
    m_rawStatements.clear();
    m_statements.clear();
    m_keyedStatements.clear();
    // The lists are matched by a data version that has meaning only within one connection, so they
    // must not survive into the next.
    m_keyLists->clear();
}

} // namespace platform
