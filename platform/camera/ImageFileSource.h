#pragma once

#include "platform/photos/PhotoError.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Pictures from files the customer chooses, where the machine has no camera: PNG and JPEG files
// within the photo limits, read upright.
class ImageFileSource {
public:
    // For a file chooser: "Bilder (*.png *.jpg *.jpeg)".
    static QStringList nameFilters();
    // Reads the file; none with the reason the customer is shown. Touches the disk: keep it off
    // the main thread.
    static std::optional<QImage> picture(const QString &path, PhotoError *error = nullptr);
};

} // namespace platform
