/*
 * Keeps a widget's background colour in its palette, under the widget's own background role, with
 * auto-fill as the flag for whether one is set.
 */
#include "ClaimKit/ui/kit/ViewColor.h"

#include <QPalette>
#include <QWidget>

namespace ck {

void setBackgroundColor(QWidget *view, const QColor &color)
{
    QPalette palette = view->palette();
    palette.setColor(view->backgroundRole(), color);
    view->setPalette(palette);
    view->setAutoFillBackground(color.isValid());
}

QColor backgroundColor(const QWidget *view)
{
    if (!view->autoFillBackground())
        return {};
    return view->palette().color(view->backgroundRole());
}

} // namespace ck
