// The coordinator's SQL writing: a save's changes in one transaction, and batch deletes.

#include "platform/store/PersistentStoreCoordinator.h"

#include "platform/store/KeyPath.h"
#include "platform/store/PersistentStoreBookkeeping.h"
#include "platform/store/StoreSql.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <unordered_map>

namespace platform {

using keypath::quoted;
using namespace storesql;

using storedetail::tablesWithRows;

// Applies the changes in their given order inside one transaction, so that either the whole save
// reaches the database or nothing does. On success versions has one entry per change: 1 for an
// insert, the raised number for an update, and 0 for a delete or for an update whose row was gone.
// On false the entries mean nothing, as some may be filled for changes that were rolled back.
// change.values must be set for inserts and updates, change.dirty for updates.
bool PersistentStoreCoordinator::commit(const std::vector<Change> &changes, std::vector<qint64> &versions,
                                        StoreError *error)
{
    // Held until return, so that no other commit or batch delete comes between the steps of the
    // transaction.
    std::lock_guard lock(m_mutex);
    if (!requireOpen(error))
        return false;
    versions.assign(changes.size(), 0);
    // Each entity's insert statement and the slots it binds, looked up once per commit.
    struct InsertPlan {
        sqlite3_stmt *statement = nullptr;
        // The insert binds this text without copying it, so it lives in the plan, which outlasts
        // each step.
        QByteArray entityName;
        // Slots into change.values in placeholder order; the first entry belongs to placeholder 3.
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
            // A lambda, so that the name is quoted just when a statement's text has to be built.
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
                    // Placeholders 1 and 2 take the key and the entity name, and the version is a
                    // literal 1, so the property columns start at placeholder 3, where bindRow is
                    // told to begin. With two such columns the marks are "?, ?, 1, ?, ?".
                    QString marks = QStringLiteral("?, ?, 1");
                    for (const PropertyInfo *column : columns) {
                        // names, marks and columnSlots must grow together, or later values would
                        // land in the wrong columns.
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
                    // Noted once per entity and commit, before its first row is written, rather
                    // than for each row.
                    tablesWithRows().add(this, root);
                    plan->second.firstInCommit = false;
                }
                sqlite3_stmt *insert = plan->second.statement;
                sqlite3_bind_int64(insert, 1, change.id.pk);
                sqlite3_bind_text(insert, 2, plan->second.entityName.constData(), int(plan->second.entityName.size()),
                                  SQLITE_STATIC);
                bindRow(insert, 3, *change.values, plan->second.columnSlots, textBuffer);
                const int status = sqlite3_step(insert);
                // A statement that was stepped takes no new bindings until it is reset, whatever
                // the outcome. Clearing the bindings then drops the pointers into the plan, the
                // row's values and textBuffer, so that none is left once that memory goes.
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
                // The key holds one flag per column, so each combination of changed columns has
                // its own statement text. For a root named Claim with four columns, of which slots
                // 1 and 2 are dirty, it is "UClaim:0110". Flags are appended in columns() order
                // but read back by slot, so columns() has to list slots 0, 1, 2 and so on in
                // order.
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
                // Binds in the order in which the assignments were written, then the key. With
                // slots 1 and 2 dirty, their values take placeholders 1 and 2 and _pk takes 3;
                // with nothing dirty, _pk takes 1 and the update just raises the version.
                int index = 1;
                for (const PropertyInfo *column : columns) {
                    if (dirty.size() > size_t(column->slot) && dirty[column->slot])
                        bindValue(update, index++, values[column->slot]);
                }
                update.bind(index, static_cast<int64_t>(change.id.pk));
                // SQLite makes the change within the first step, before RETURNING yields its row,
                // so one step is enough. No row means that none had this key, and versions[c]
                // stays 0.
                if (update.executeStep())
                    versions[c] = update.getColumn(0).getInt64();
                // Stepping stopped at the returned row, so the statement is still open and has to
                // be reset before the commit and before it is bound again.
                update.reset();
                // A row deleted by a batch delete meanwhile stays deleted.
                break;
            }
            case Change::Kind::Delete: {
                // A row that is already gone is no error here: the statement then deletes nothing.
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

// Deletes the matching rows directly in SQL and returns how many there were, which may be 0;
// nullopt means failure, with nothing changed. Rows that merely had a reference unset are not
// counted.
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
    // The entity filter puts its names into binds before the predicate adds its values, matching
    // the order of the question marks in the text.
    QString where = entityFilter(entity, binds) + QStringLiteral(" AND ");
    if (!keypath::renderSql(*m_model, entity, request.fetchRequest.predicate, where, binds, error))
        return std::nullopt;
    // Serves as the subselect of each statement below. Its question marks are their only
    // parameters, so the same binds fit them all.
    const QString matching = QStringLiteral("SELECT t0._pk FROM %1 AS t0 WHERE %2").arg(quoted(root->name()), where);
    try {
        SQLite::Transaction transaction(*m_db);
        // References to the deleted rows become unset.
        for (const auto &other : m_model->entities()) {
            for (const auto &relationship : other->ownRelationships()) {
                // Roots are compared because a whole hierarchy shares its root's table: a
                // relationship to a parent entity can hold the key of a row that is deleted as one
                // of a sub-entity.
                if (relationship->toMany || m_model->entityNamed(relationship->destination)->rootEntity() != root)
                    continue;
                const PropertyInfo *info = other->property(relationship->name);
                // Has to run before the delete, after which the subselect could no longer find the
                // rows. The referring row's version goes up as it does for an update in commit.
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
