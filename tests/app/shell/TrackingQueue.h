/*
 * Collects the stored request texts from each analytics database under a test's temporary home, in
 * id order within each database.
 */
#pragma once

#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace shelltest {

// The usage-tracking requests that the app started in `home` left queued in its data folder.
inline QStringList queuedTrackingRequests(const QTemporaryDir &home)
{
    QStringList requests;
    QDirIterator found(home.path(), {QStringLiteral("analytics.sqlite")}, QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (found.hasNext()) {
        sqlite3 *database = nullptr;
        // Read-only, so looking does not alter the queue. A database that cannot be opened or
        // queried adds nothing, so an empty list does not prove an empty queue.
        if (sqlite3_open_v2(found.next().toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *select = nullptr;
            if (sqlite3_prepare_v2(database, "SELECT request FROM tracking_requests ORDER BY id", -1, &select, nullptr) == SQLITE_OK) {
                while (sqlite3_step(select) == SQLITE_ROW)
                    requests.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 0))));
            }
            // Must come before the close, which refuses while a statement is open. After a failed
            // prepare the pointer is null, and finalizing null does nothing.
            sqlite3_finalize(select);
        }
        sqlite3_close(database);
    }
    return requests;
}

} // namespace shelltest
