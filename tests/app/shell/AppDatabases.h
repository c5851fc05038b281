#pragma once

#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace shelltest {

// The first column of what `select` gives in each SQLite file named `fileName` that the app started
// in the home folder `home` left there (none where the file or its table is missing).
inline QStringList storedRows(const QString &home, const QString &fileName, const char *select)
{
    QStringList rows;
    QDirIterator found(home, {fileName}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        sqlite3 *database = nullptr;
        if (sqlite3_open_v2(found.next().toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v2(database, select, -1, &statement, nullptr) == SQLITE_OK) {
                while (sqlite3_step(statement) == SQLITE_ROW)
                    rows.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(database);
    }
    return rows;
}

// The usage-tracking requests that the app started in `home` left queued in its data folder.
inline QStringList queuedTrackingRequests(const QTemporaryDir &home)
{
    return storedRows(home.path(), QStringLiteral("analytics.sqlite"), "SELECT request FROM tracking_requests ORDER BY id");
}

// The addresses of the answers in the response cache that the app started in `home` left there.
inline QStringList cachedAddresses(const QString &home)
{
    return storedRows(home, QStringLiteral("Prepopulated_prod.sqlite"), "SELECT url FROM CachedURLResponse");
}

inline QStringList cachedAddresses(const QTemporaryDir &home)
{
    return cachedAddresses(home.path());
}

} // namespace shelltest
