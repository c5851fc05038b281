#pragma once

#include "platform/maps/TileKey.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Tiles kept on disk as the server sent them: <folder>/<server>/<z>/<x>/<y>.tile. The folders are
// private (0700) and the files too (0600), written whole or not at all. A tile older than the
// maximum age counts as missing, so the server is asked again; trim() keeps the folder below a
// size by deleting the oldest tiles. Stateless apart from its settings: any thread, several at
// once.
class TileDiskCache {
public:
    static constexpr double kDefaultMaxAge = 30 * 24 * 3600;
    static constexpr qint64 kDefaultMaxBytes = 100 * 1024 * 1024;
    static constexpr qint64 kLeftoverAgeSeconds = 60;

    explicit TileDiskCache(QString folder, double maxAgeSeconds = kDefaultMaxAge);
    // The app's data folder, "MapTiles" in it.
    static QString defaultFolder();

    const QString &folder() const { return m_folder; }
    QString path(const QString &server, const TileKey &key) const;

    // The stored bytes; none when missing, too old, too large or not a plain file.
    std::optional<QByteArray> read(const QString &server, const TileKey &key) const;
    bool write(const QString &server, const TileKey &key, const QByteArray &bytes, QString *error = nullptr) const;
    // When the tiles of every server together take more than maxBytes, deletes the least recently
    // written until they take at most nine tenths of it. Temporaries of writes that never finished
    // (older than kLeftoverAgeSeconds) are deleted first, whatever the size.
    void trim(qint64 maxBytes = kDefaultMaxBytes) const;

private:
    QString m_folder;
    double m_maxAge;
};

} // namespace platform
