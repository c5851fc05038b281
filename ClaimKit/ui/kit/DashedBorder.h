#pragma once

#include "ClaimKit/ui/kit/KitMetrics.h"

#include <QColor>

class QWidget;

namespace ck {

// Gives `view` a dashed outline, 2 points wide, along its bounds as they are now (call again after
// a resize). Every earlier shape sublayer of the view goes first, so outlines never stack.
void addDashedBorderWithColor(QWidget *view, const QColor &color,
                              qreal dashLength = kit::DashedBorder::defaultDashLength,
                              qreal dashSpacing = kit::DashedBorder::defaultDashSpacing,
                              qreal cornerRadius = kit::DashedBorder::defaultCornerRadius);

} // namespace ck
