#pragma once

#include <QByteArray>
#include <QString>

namespace platform::web {

// Files that must stay readable by the user alone (keys). The folder is made 0700 and must not be
// a symbolic link; files are written 0600 through a temporary file and a rename, so a crash leaves
// either the old or the new content.
bool makePrivateFolder(const QString &folder, QString *error);
bool writePrivateFileAtomically(const QString &path, const QByteArray &content, QString *error);

} // namespace platform::web
