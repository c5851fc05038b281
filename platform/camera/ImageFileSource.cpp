/*
 * Names the picture files a chooser offers and leaves reading one, errors included, to
 * ImageDecoder::decodeFile().
 */
#include "platform/camera/ImageFileSource.h"

#include "platform/photos/ImageDecoder.h"

namespace platform {

QStringList ImageFileSource::nameFilters()
{
    return {QStringLiteral("Bilder (*.png *.jpg *.jpeg *.PNG *.JPG *.JPEG)")};
}

std::optional<QImage> ImageFileSource::picture(const QString &path, PhotoError *error)
{
    return ImageDecoder::decodeFile(path, error);
}

} // namespace platform
