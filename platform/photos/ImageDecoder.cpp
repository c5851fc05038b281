#include "platform/photos/ImageDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace platform {

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kJpegSignature("\xFF\xD8\xFF", 3);
// The last chunk of every PNG: length 0, "IEND", its CRC.
const QByteArray kPngEnd("\x00\x00\x00\x00IEND\xAE\x42\x60\x82", 12);

bool fail(PhotoError *error, PhotoError::Kind kind, const QString &message)
{
    if (error)
        *error = PhotoError{kind, message};
    return false;
}

// A whole JPEG ends its last scan with the end-of-image marker. Inside entropy-coded data a 0xFF
// byte is always followed by 0x00 or a restart marker, so the pair FF D9 after the start of the
// last scan (FF DA) is the real end; a file cut short has none there (an embedded thumbnail's end
// comes before the main scan). Bytes after the end (some cameras append a trailer) are allowed.
bool jpegIsWhole(const QByteArray &bytes)
{
    const qsizetype lastScan = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
    return lastScan >= 0 && bytes.indexOf(QByteArray("\xFF\xD9", 2), lastScan + 2) > lastScan;
}

bool pngIsWhole(const QByteArray &bytes)
{
    return bytes.contains(kPngEnd);
}

} // namespace

std::optional<ImageDecoder::Format> ImageDecoder::format(const QByteArray &bytes)
{
    if (bytes.startsWith(kPngSignature))
        return Format::Png;
    if (bytes.startsWith(kJpegSignature))
        return Format::Jpeg;
    return std::nullopt;
}

std::optional<QImage> ImageDecoder::decode(const QByteArray &bytes, PhotoError *error)
{
    using Kind = PhotoError::Kind;
    if (bytes.size() > kMaximumBytes) {
        fail(error, Kind::TooLarge, QStringLiteral("Bildet er for stort."));
        return std::nullopt;
    }
    const auto kind = format(bytes);
    if (!kind) {
        fail(error, Kind::NotAnImage, QStringLiteral("Filen er ikke et bilde. Velg et bilde i PNG- eller JPEG-format."));
        return std::nullopt;
    }
    if (!(*kind == Format::Jpeg ? jpegIsWhole(bytes) : pngIsWhole(bytes))) {
        fail(error, Kind::Damaged, QStringLiteral("Bildet er skadet og kan ikke leses."));
        return std::nullopt;
    }

    QByteArray copy = bytes; // QBuffer needs a non-const array; the copy shares the data
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, *kind == Format::Jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png"));
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const QSize size = reader.size(); // from the header, before any pixel is decoded
    if (!size.isValid() || size.isEmpty()) {
        fail(error, Kind::Damaged, QStringLiteral("Bildet er skadet og kan ikke leses."));
        return std::nullopt;
    }
    if (size.width() > kMaximumSide || size.height() > kMaximumSide
        || qint64(size.width()) * size.height() > kMaximumPixels) {
        fail(error, Kind::TooLarge, QStringLiteral("Bildet er for stort."));
        return std::nullopt;
    }
    // A second guard inside the reader: four bytes a pixel for the largest picture allowed.
    reader.setAllocationLimit(int(kMaximumPixels * 4 / (1024 * 1024)) + 1);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        fail(error, Kind::Damaged, QStringLiteral("Bildet er skadet og kan ikke leses."));
        return std::nullopt;
    }
    return image;
}

std::optional<QByteArray> ImageDecoder::readFile(const QString &path, PhotoError *error)
{
    using Kind = PhotoError::Kind;
    const QFileInfo info(path);
    if (!info.isFile()) {
        fail(error, Kind::Unreadable, QStringLiteral("Filen kan ikke leses."));
        return std::nullopt;
    }
    if (info.size() > kMaximumBytes) {
        fail(error, Kind::TooLarge, QStringLiteral("Bildet er for stort."));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, Kind::Unreadable, QStringLiteral("Filen kan ikke leses."));
        return std::nullopt;
    }
    // The size may have changed since it was looked at: never read more than the limit.
    const QByteArray bytes = file.read(kMaximumBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        fail(error, Kind::Unreadable, QStringLiteral("Filen kan ikke leses."));
        return std::nullopt;
    }
    if (bytes.size() > kMaximumBytes) {
        fail(error, Kind::TooLarge, QStringLiteral("Bildet er for stort."));
        return std::nullopt;
    }
    return bytes;
}

std::optional<QImage> ImageDecoder::decodeFile(const QString &path, PhotoError *error)
{
    const auto bytes = readFile(path, error);
    return bytes ? decode(*bytes, error) : std::nullopt;
}

} // namespace platform
