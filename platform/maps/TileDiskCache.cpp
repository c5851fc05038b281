#include "platform/maps/TileDiskCache.h"

#include "platform/core/PrivateFiles.h"
#include "platform/maps/TileDecoder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

TileDiskCache::TileDiskCache(QString folder, double maxAgeSeconds) : m_folder(std::move(folder)), m_maxAge(maxAgeSeconds) {}

QString TileDiskCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/MapTiles");
}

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
    if (!info.exists() || info.isSymLink() || !info.isFile() || info.size() > TileDecoder::kMaxBytes)
        return std::nullopt;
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
    return makePrivateFolder(QFileInfo(file).path(), error) && writePrivateFileAtomically(file, bytes, error);
}

} // namespace platform
