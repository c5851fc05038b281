#include "platform/photos/PhotoLibrary.h"

#include "platform/core/PrivateFiles.h"
#include "platform/photos/ImageDecoder.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>


namespace platform {

namespace {

const QString kIndexName = QStringLiteral("index.json");

bool fail(PhotoError *error, PhotoError::Kind kind, const QString &message)
{
    if (error)
        *error = PhotoError{kind, message};
    return false;
}

bool saveFailed(PhotoError *error)
{
    return fail(error, PhotoError::Kind::SaveFailed, QStringLiteral("Bildet kunne ikke lagres."));
}

// File names are ours (a UUID and the format's extension); an index entry naming anything else
// is not followed.
bool isPhotoFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\.(jpg|png)$"));
    return pattern.match(name).hasMatch();
}

// What a save that was killed half-way leaves: the temporary of a photo or of the index.
bool isLeftoverTemporary(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\.(jpg|png)|index\\.json)\\.[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

struct Index {
    QJsonArray photos;
    bool readable = true;
};

Index readIndex(const QString &folder)
{
    QFile file(folder + QLatin1Char('/') + kIndexName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {{}, false};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {{}, false};
    return {document.object().value(QLatin1String("photos")).toArray(), true};
}

bool writeIndex(const QString &folder, const QJsonArray &photos)
{
    const QJsonObject index{{QStringLiteral("photos"), photos}};
    return writePrivateFileAtomically(folder + QLatin1Char('/') + kIndexName,
                                      QJsonDocument(index).toJson(QJsonDocument::Compact));
}

// A save writes the photo's file before the index names it, so a process killed in between leaves
// a file that no index entry finds, and a kill inside a write leaves its temporary. Both are
// removed. Only photo files and temporaries of ours are touched, and nothing when the index cannot
// be read (its entries are unknown then).
void sweepUnindexedFiles(const QString &folder)
{
    const Index index = readIndex(folder);
    if (!index.readable)
        return;
    QSet<QString> indexed;
    for (const QJsonValue &entry : index.photos)
        indexed.insert(entry.toObject().value(QLatin1String("file")).toString());
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if ((isPhotoFileName(name) && !indexed.contains(name)) || isLeftoverTemporary(name))
            QFile::remove(dir.filePath(name));
    }
}

// Sweeps a folder once per process, before the first use of it: a save of this process is then
// never under way in it.
void sweepOnce(const QString &folder)
{
    static std::mutex mutex;
    static QSet<QString> swept;
    std::lock_guard lock(mutex);
    if (swept.contains(folder))
        return;
    swept.insert(folder);
    sweepUnindexedFiles(folder);
}

std::optional<QString> fileOf(const QJsonArray &photos, const QString &localIdentifier)
{
    for (const QJsonValue &entry : photos) {
        const QJsonObject photo = entry.toObject();
        if (photo.value(QLatin1String("localIdentifier")).toString() == localIdentifier) {
            const QString file = photo.value(QLatin1String("file")).toString();
            return isPhotoFileName(file) ? std::optional<QString>(file) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

PhotoLibrary::PhotoLibrary(QString folder) : m_folder(QDir::cleanPath(QDir(folder).absolutePath())) {}

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared()
{
    static const auto library = std::make_shared<PhotoLibrary>(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Photos"));
    return library;
}

PhotoLibrary::AuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    std::lock_guard lock(m_mutex);
    return open() ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
}

std::optional<QString> PhotoLibrary::save(const QByteArray &encoded, PhotoError *error)
{
    const auto format = ImageDecoder::format(encoded);
    if (!ImageDecoder::decode(encoded, error))
        return std::nullopt;

    std::lock_guard lock(m_mutex);
    if (!open()) {
        fail(error, PhotoError::Kind::AccessDenied, QStringLiteral("Bildearkivet er ikke tilgjengelig."));
        return std::nullopt;
    }
    Index index = readIndex(m_folder);
    if (!index.readable) {
        saveFailed(error); // an index we cannot read is never written over
        return std::nullopt;
    }
    const QUuid uuid = QUuid::createUuid();
    const QString fileName = uuid.toString(QUuid::WithoutBraces)
        + (*format == ImageDecoder::Format::Jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    const QString localIdentifier = uuid.toString(QUuid::WithoutBraces).toUpper();
    const QString path = m_folder + QLatin1Char('/') + fileName;
    if (!writePrivateFileAtomically(path, encoded)) {
        saveFailed(error);
        return std::nullopt;
    }
    index.photos.append(QJsonObject{{QStringLiteral("localIdentifier"), localIdentifier},
                                    {QStringLiteral("file"), fileName},
                                    {QStringLiteral("created"), QDateTime::currentMSecsSinceEpoch()}});
    if (!writeIndex(m_folder, index.photos)) {
        QFile::remove(path); // not in the index: the photo was never saved
        saveFailed(error);
        return std::nullopt;
    }
    return localIdentifier;
}

std::optional<QString> PhotoLibrary::saveImage(const QImage &image, PhotoError *error)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPEG", 92)) {
        fail(error, PhotoError::Kind::Damaged, QStringLiteral("Bildet er skadet og kan ikke leses."));
        return std::nullopt;
    }
    return save(encoded, error);
}

bool PhotoLibrary::open() const
{
    if (!makePrivateFolder(m_folder))
        return false;
    sweepOnce(m_folder);
    return true;
}

bool PhotoLibrary::remove(const QString &localIdentifier, PhotoError *error)
{
    std::lock_guard lock(m_mutex);
    open();
    Index index = readIndex(m_folder);
    QJsonArray kept;
    std::optional<QString> file;
    for (const QJsonValue &entry : index.photos) {
        if (entry.toObject().value(QLatin1String("localIdentifier")).toString() == localIdentifier)
            file = entry.toObject().value(QLatin1String("file")).toString();
        else
            kept.append(entry);
    }
    if (!file)
        return fail(error, PhotoError::Kind::NotFound, QStringLiteral("Bildet finnes ikke."));
    // Out of the index first: a photo whose file could not be removed is gone all the same.
    if (!writeIndex(m_folder, kept))
        return saveFailed(error);
    if (isPhotoFileName(*file))
        QFile::remove(m_folder + QLatin1Char('/') + *file);
    return true;
}

std::optional<QByteArray> PhotoLibrary::data(const QString &localIdentifier, PhotoError *error) const
{
    std::lock_guard lock(m_mutex);
    open();
    const auto file = fileOf(readIndex(m_folder).photos, localIdentifier);
    if (!file) {
        fail(error, PhotoError::Kind::NotFound, QStringLiteral("Bildet finnes ikke."));
        return std::nullopt;
    }
    return ImageDecoder::readFile(m_folder + QLatin1Char('/') + *file, error);
}

std::optional<QImage> PhotoLibrary::image(const QString &localIdentifier, PhotoError *error) const
{
    const auto bytes = data(localIdentifier, error);
    return bytes ? ImageDecoder::decode(*bytes, error) : std::nullopt;
}

QStringList PhotoLibrary::localIdentifiers() const
{
    std::lock_guard lock(m_mutex);
    open();
    QStringList identifiers;
    for (const QJsonValue &entry : readIndex(m_folder).photos)
        identifiers << entry.toObject().value(QLatin1String("localIdentifier")).toString();
    return identifiers;
}

} // namespace platform
