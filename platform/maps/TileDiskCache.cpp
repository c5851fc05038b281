/*
 * Stores tile bytes in one file per tile and finds them again by server name and tile key. Reading
 * and writing derive the same path, and a file's modification time serves as its age, both for
 * expiry in read() and for the order of deletion in trim(). No index is kept in memory, so trim()
 * walks the whole folder each time. An empty folder name turns the cache off: reads find nothing,
 * writes fail and trimming returns at once.
 */
#include "platform/maps/TileDiskCache.h"

#include "platform/core/PrivateFiles.h"
#include "platform/maps/TileDecoder.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace platform {

TileDiskCache::TileDiskCache(QString folder, double maxAgeSeconds) : m_folder(std::move(folder)), m_maxAge(maxAgeSeconds) {}

QString TileDiskCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/MapTiles");
}

// Tile z 3, x 4, y 2 of server "s" becomes <folder>/s/3/4/2.tile. The key is not checked here;
// read() and write() do that first.
QString TileDiskCache::path(const QString &server, const TileKey &key) const
{
    return QStringLiteral("%1/%2/%3/%4/%5.tile").arg(m_folder, server).arg(key.z).arg(key.x).arg(key.y);
}

std::optional<QByteArray> TileDiskCache::read(const QString &server, const TileKey &key) const
{
    if (m_folder.isEmpty() || !key.isValid())
        return std::nullopt;
    const QString file = path(server, key);
    const QFileInfo info(file);
    // The size limit is the decoder's, so a file it would refuse isn't even read.
    if (!info.exists() || info.isSymLink() || !info.isFile() || info.size() > TileDecoder::kMaxBytes)
        return std::nullopt;
    // An expired file is not deleted here; it stays until a new write replaces it or trim()
    // removes it.
    if (info.lastModified().secsTo(QDateTime::currentDateTime()) > m_maxAge)
        return std::nullopt;
    QFile reader(file);
    if (!reader.open(QIODevice::ReadOnly))
        return std::nullopt;
    return reader.read(TileDecoder::kMaxBytes);
}

bool TileDiskCache::write(const QString &server, const TileKey &key, const QByteArray &bytes, QString *error) const
{
    if (m_folder.isEmpty() || !key.isValid()) {
        if (error)
            *error = QStringLiteral("no cache folder or no such tile");
        return false;
    }
    const QString file = path(server, key);
    // The folder must exist before the file can be written in it; if making it fails, the write is
    // not tried.
    return makePrivateFolder(QFileInfo(file).path(), error) && writePrivateFileAtomically(file, bytes, error);
}

void TileDiskCache::trim(qint64 maxBytes) const
{
    if (m_folder.isEmpty())
        return;
    struct Stored {
        QDateTime written;
        qint64 size;
        QString path;
    };
    std::vector<Stored> stored;
    qint64 total = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // "<y>.tile.XXXXXX" is the temporary of a write; one that has not been renamed within a minute
    // was left by a process killed while writing, and goes whatever the size.
    QDirIterator files(m_folder, {QStringLiteral("*.tile"), QStringLiteral("*.tile.??????")},
                       QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        const QFileInfo info = files.fileInfo();
        // Both name patterns end up in this loop; a name that doesn't end in ".tile" is a
        // temporary.
        const bool temporary = !info.fileName().endsWith(QLatin1String(".tile"));
        // A leftover that can't be removed falls through and is counted like a tile.
        if (temporary && info.lastModified().secsTo(now) > kLeftoverAgeSeconds && QFile::remove(info.filePath()))
            continue;
        stored.push_back({info.lastModified(), info.size(), info.filePath()});
        total += info.size();
    }
    if (total <= maxBytes)
        return;
    std::sort(stored.begin(), stored.end(), [](const Stored &a, const Stored &b) { return a.written < b.written; });
    // Going below the limit leaves room, so the next few tiles don't set off another round: with
    // the default of 104857600 bytes, deleting stops at 94371840.
    const qint64 target = maxBytes / 10 * 9;
    for (const Stored &tile : stored) {
        if (total <= target)
            break;
        // A file that can't be deleted still takes its space, so the total stays and the next
        // oldest is tried.
        if (QFile::remove(tile.path))
            total -= tile.size;
    }
}

} // namespace platform
