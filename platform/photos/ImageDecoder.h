#pragma once

#include "platform/photos/PhotoError.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace platform {

// The one way picture bytes from outside (a chosen file, a camera, the photo library) become an
// image: PNG and JPEG only, told by their signature and read with Qt's readers for exactly that
// format, after the header's size has been checked against the limits, so that a picture that
// would take more memory than a photo may is refused before it is decoded. A JPEG cut short
// decodes to a half-grey picture without complaint in the reader, so its end marker is checked
// here. Safe on any thread.
class ImageDecoder {
public:
    enum class Format { Png, Jpeg };

    static constexpr qint64 kMaximumBytes = 40 * 1024 * 1024;
    // Enough for the 48-megapixel photos of today's phones; a 100-megapixel picture is refused.
    static constexpr qint64 kMaximumPixels = 50'000'000;
    static constexpr int kMaximumSide = 12'000;

    // The format of the bytes by their signature, or none for anything else.
    static std::optional<Format> format(const QByteArray &bytes);
    static std::optional<QImage> decode(const QByteArray &bytes, PhotoError *error = nullptr);
    // Reads a file of at most kMaximumBytes; none with Unreadable or TooLarge.
    static std::optional<QByteArray> readFile(const QString &path, PhotoError *error = nullptr);
    static std::optional<QImage> decodeFile(const QString &path, PhotoError *error = nullptr);
};

} // namespace platform
