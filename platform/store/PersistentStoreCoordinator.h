#pragma once

#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/ObjectID.h"
#include "platform/store/StoreError.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace platform {

// One SQLite store file for a model: one table per root entity (sub-entities share their root's
// table), write-ahead logging, prepared statements with bound values only. Opening a file written
// by an older model adds the entities and attributes it lacks and keeps the data.
// Thread-safe: every call takes the coordinator's lock.
class PersistentStoreCoordinator {
public:
    explicit PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model);
    ~PersistentStoreCoordinator();
    PersistentStoreCoordinator(const PersistentStoreCoordinator &) = delete;
    PersistentStoreCoordinator &operator=(const PersistentStoreCoordinator &) = delete;

    const ManagedObjectModel &model() const { return *m_model; }
    const std::shared_ptr<const ManagedObjectModel> &sharedModel() const { return m_model; }

    // Opens (creating when missing) and migrates the store. One store per coordinator.
    bool addSQLiteStore(const QString &path, StoreError *error = nullptr);
    QString storePath() const;
    // Closes the connection; later calls fail with StoreError::Kind::NoStore. Call it before the
    // store's files are deleted, so that no open connection writes to files of the same name.
    void close();
    bool isOpen() const;
    // How much of the open store's file reads may map into memory instead of reading (SQLite's
    // mmap_size; a store opens with 256 MiB). 0 reads every page with a system call: for a store
    // whose large rows are each read about once, where a first touch of each mapped page costs a
    // page fault.
    void setMemoryMapSize(qint64 bytes);

    // Leaves nothing of the rows deleted so far readable in the store's files: their space in the
    // file is zeroed as they are deleted (every store runs with SQLite's secure_delete), and this
    // copies the write-ahead log, which still holds their pages as they were, into the file and
    // empties it. For a store of customer data after the customer's rows have gone. It never waits
    // for another connection: while one reads the store the log cannot be emptied, and this fails
    // at once with an error isBusy() tells, to be tried again later.
    bool eraseDeletedRows(StoreError *error = nullptr);
    // Whether `error` says another connection held the store's files: the same call may succeed later.
    static bool isBusy(const StoreError &error);

    // Deletes the matching rows at once; to-one references to them become unset.
    std::optional<int> execute(const BatchDeleteRequest &request, StoreError *error = nullptr);

    // --- for contexts ------------------------------------------------------------------------
    struct Row {
        ObjectID id;
        const EntityDescription *entity = nullptr;
        qint64 version = 0;
        bool hasValues = false;
        std::vector<QVariant> values; // stored form, by slot
    };
    // Given the rows found (keys and versions only), sets `want[i]` for each row whose column
    // values are needed (an object already loaded at the same version need not be read again).
    using WantValues = std::function<void(const Row *rows, size_t count, std::vector<char> &want)>;
    // Rows of `entity` and the entities below it, filtered and sorted by the store, appended to
    // `rows`. `allValues` reads every row's values in one pass (`wantValues` is not asked).
    bool fetchRows(const EntityDescription *entity, const Predicate &predicate,
                   const std::vector<SortDescriptor> &sort, std::optional<int> limit, bool allValues,
                   const WantValues &wantValues, std::vector<Row> &rows, StoreError *error);
    std::optional<Row> row(const ObjectID &id, StoreError *error);
    qint64 newPrimaryKey(const EntityDescription *root);

    // One object's change. The values and dirty flags are the caller's (the object's own), read
    // in place: they must stay as they are until commit returns.
    struct Change {
        enum class Kind { Insert, Update, Delete };
        Kind kind = Kind::Insert;
        ObjectID id;
        const EntityDescription *entity = nullptr;
        const std::vector<QVariant> *values = nullptr;
        const std::vector<char> *dirty = nullptr;
    };
    // Writes the changes in one transaction; on success `versions` holds the new row version of
    // each change (0 for deletes).
    bool commit(const std::vector<Change> &changes, std::vector<qint64> &versions, StoreError *error);

private:
    bool migrate(StoreError *error);
    SQLite::Statement &statement(const QString &sql);
    // A prepared statement kept under a short key; `makeSql` runs only the first time.
    SQLite::Statement &cachedStatement(const QByteArray &key, const std::function<QString()> &makeSql);
    sqlite3_stmt *rawStatement(const QString &sql, StoreError *error);
    class ReadTransaction;
    class KeyLists;
    // SQLite's data version of the database, inside a transaction; nothing outside one.
    std::optional<unsigned> currentDataVersion();
    void finalizeStatements();
    bool requireOpen(StoreError *error) const;

    std::shared_ptr<const ManagedObjectModel> m_model;
    mutable std::recursive_mutex m_mutex;
    QString m_path;
    std::unique_ptr<SQLite::Database> m_db;
    QHash<QString, std::shared_ptr<SQLite::Statement>> m_statements;
    QHash<QString, sqlite3_stmt *> m_rawStatements;
    QHash<QByteArray, std::shared_ptr<SQLite::Statement>> m_keyedStatements;
    QHash<const EntityDescription *, qint64> m_lastPk;
    std::unique_ptr<KeyLists> m_keyLists; // of this connection
};

} // namespace platform
