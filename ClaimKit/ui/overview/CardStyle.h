#pragma once

#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "platform/ui/Label.h"

#include <QColor>

namespace ck::cardstyle {

// A label of the overview's cards in the kit's dark text colour: named for tests, wrapping.
platform::Label *label(QWidget *parent, const QString &objectName, SVKFFFont cut, qreal size, const QString &text = {});

// A one-line label of the cards in the kit's dark text colour whose text is drawn smaller when it
// does not fit its width.
platform::Label *shrinkingLabel(QWidget *parent, const QString &objectName, SVKFFFont cut, qreal size);

// Paints `view` as a card: white, inside a border of the kit's module width in `border`.
void paintCard(QWidget *view, const QColor &border);

} // namespace ck::cardstyle
