#pragma once

#include <QtGlobal>

class QWidget;

namespace platform {

// A widget's alpha (the platform's view alpha: 1 opaque, 0 invisible but still in place), kept in
// a QGraphicsOpacityEffect that exists only while the alpha is below 1.
void setAlpha(QWidget *widget, qreal alpha);
qreal alpha(const QWidget *widget);

} // namespace platform
