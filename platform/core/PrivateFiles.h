#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Files that must stay readable by the user alone: the customer's and the session's data, and keys.
// Folders are 0700, files 0600, whatever the process's umask; an existing folder or file is made so
// too (an older version may have made it with the default modes). A folder must be a real folder of
// this user and a file a regular file of this user, never a symbolic link: a link could make the
// app write, or loosen, something elsewhere. Each function fails with a text in `error` (optional).

// The folder and every folder made on the way to it (each created 0700).
bool makePrivateFolder(const QString &folder, QString *error = nullptr);

// Creates the file empty when it is missing, and leaves an existing one's content as it is.
bool makePrivateFile(const QString &path, QString *error = nullptr);

// makePrivateFile for an SQLite database, and the files SQLite keeps beside it (-wal, -shm,
// -journal) that exist already. SQLite creates those with the database file's own mode, so later
// ones are private as well.
bool makePrivateDatabaseFile(const QString &path, QString *error = nullptr);

// Writes through a temporary file and a rename, so a crash leaves either the old or the new content.
bool writePrivateFileAtomically(const QString &path, const QByteArray &content, QString *error = nullptr);

} // namespace platform
