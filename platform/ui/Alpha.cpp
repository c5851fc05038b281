/*
 * Sets and reads a widget's opacity through its graphics effect, where a widget without an opacity
 * effect counts as fully opaque.
 */
#include "platform/ui/Alpha.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>

namespace platform {

void setAlpha(QWidget *widget, qreal alpha)
{
    alpha = std::clamp<qreal>(alpha, 0, 1);
    // Another kind of effect gives null here: it is left in place at alpha 1, but replaced below
    // that.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (alpha >= 1) {
        // An opaque widget paints directly, without the effect's offscreen pass.
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

qreal alpha(const QWidget *widget)
{
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

} // namespace platform
