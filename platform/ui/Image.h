#pragma once

#include <QPixmap>
#include <QString>

namespace platform {

class Bundle;

// Images of a bundle by name, as the platform's image(named:): "name@3x.png", "name@2x.png",
// "name.png", "name.jpg", "name.jpeg", "name.svg", in that order; the scale suffix sets the
// pixmap's device pixel ratio so it shows at its point size. Loaded pixmaps are cached.
class Image {
public:
    // A null pixmap when the bundle has no such image.
    static QPixmap named(const QString &name, const Bundle &bundle);
    static QPixmap named(const QString &name);
};

} // namespace platform
