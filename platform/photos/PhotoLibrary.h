#pragma once

#include "platform/photos/PhotoError.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace platform {

// The device's photo library: a folder of pictures with an index that finds each by its local
// identifier. The folder is the user's alone (0700, never a symbolic link) and every file in it
// 0600. A picture is written to a file of its own and then entered in the index, each through a
// temporary file and a rename; a save that fails on the way (a full disk) removes what it wrote,
// so the library holds the photo whole or not at all; what a killed process left (a photo file no
// index entry names, a temporary) is removed when the library first opens its folder in a process.
// Safe on any thread; saving and reading touch
// the disk, so callers keep them off the main thread.
class PhotoLibrary {
public:
    enum class AuthorizationStatus { Authorized, Denied };

    explicit PhotoLibrary(QString folder);
    // The library under the application's data folder ("Photos"), made on first use.
    static std::shared_ptr<PhotoLibrary> shared();

    const QString &folder() const { return m_folder; }
    // Authorized when the folder exists or can be made, and is the user's alone.
    AuthorizationStatus authorizationStatus() const;

    // Keeps PNG or JPEG bytes (which must decode, within the limits of ImageDecoder) as a new photo
    // and returns its local identifier once the photo and the index are on disk.
    std::optional<QString> save(const QByteArray &encoded, PhotoError *error = nullptr);
    // Keeps the picture as a JPEG.
    std::optional<QString> saveImage(const QImage &image, PhotoError *error = nullptr);
    bool remove(const QString &localIdentifier, PhotoError *error = nullptr);

    // The photo's bytes as they were saved.
    std::optional<QByteArray> data(const QString &localIdentifier, PhotoError *error = nullptr) const;
    std::optional<QImage> image(const QString &localIdentifier, PhotoError *error = nullptr) const;
    // Every photo, oldest first.
    QStringList localIdentifiers() const;

private:
    // Makes the folder private and sweeps it the first time; false when it cannot be used.
    // Caller holds m_mutex.
    bool open() const;

    QString m_folder;
    mutable std::mutex m_mutex;
};

} // namespace platform
