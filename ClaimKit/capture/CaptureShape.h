#pragma once

#include <QColor>
#include <QPainterPath>

#include <optional>

namespace ck {

// One shape of a drawing a screen paints (the shutter button, the photo frame): its outline and
// how it is filled and stroked. No line width: the platform's default, 1.
struct CaptureShape {
    QPainterPath path;
    QColor fillColor = Qt::transparent;
    QColor strokeColor = Qt::transparent;
    std::optional<qreal> lineWidth;
};

} // namespace ck
