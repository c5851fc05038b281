#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace svk {

// One answer of a seed database.
struct SeedEntry {
    QString url;
    QByteArray data;
    std::optional<QString> mimeType;
    std::optional<QString> encoding;
    int statusCode = 200;
    QDateTime timestamp;
    bool kundedata = false;
};

// Writes a response-cache store holding `entries` at `path` (replacing any file there). False with
// `error` set when the store cannot be written.
bool writeSeedDatabase(const QString &path, const std::vector<SeedEntry> &entries, QString *error = nullptr);

} // namespace svk
