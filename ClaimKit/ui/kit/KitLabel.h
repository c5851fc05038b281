#pragma once

class QColor;
class QFont;
class QString;
class QWidget;

namespace platform {
class Label;
}

namespace ck {

// A platform label dressed in the kit's look: `font` (a face of SVKFFFont at its size) and `color`
// (an SVKFFColor), on as many lines as its text needs unless `numberOfLines` says otherwise, and
// named `objectName` when one is given.
platform::Label *makeKitLabel(QWidget *parent, const QFont &font, const QColor &color, const QString &objectName,
                              int numberOfLines = 0);

} // namespace ck
