#pragma once

#include <QColor>

class QWidget;

namespace ck {

// A view's background colour, as the phone's view holds it: filled behind the view's content.
void setBackgroundColor(QWidget *view, const QColor &color);
// The colour set with setBackgroundColor(); none (invalid) when the view fills no background.
QColor backgroundColor(const QWidget *view);

} // namespace ck
