#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace platform {

// Turns the bytes a tile server sent into a picture ready to draw, or none: bytes that are no
// image, are larger than kMaxBytes, or announce a picture larger than kMaxSide in either direction
// (read from the header, before any pixel is decoded). Any thread.
class TileDecoder {
public:
    static constexpr qsizetype kMaxBytes = 1024 * 1024;
    static constexpr int kMaxSide = 1024;

    static std::optional<QImage> decode(const QByteArray &bytes);
};

} // namespace platform
