#pragma once

#include "ClaimKit/ui/kit/SVKFFFont.h"

#include <QColor>
#include <QLabel>

namespace ck::cardstyle {

// A label of the overview's cards in the kit's dark text colour: named for tests, wrapping.
QLabel *label(QWidget *parent, const QString &objectName, SVKFFFont cut, qreal size, const QString &text = {});

// Paints `view` as a card: white, inside a border of the kit's module width in `border`.
void paintCard(QWidget *view, const QColor &border);

} // namespace ck::cardstyle
