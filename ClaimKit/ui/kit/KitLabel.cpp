/*
 * Each call makes a new label, owned by `parent` through Qt's object tree when one is given; an
 * empty `objectName` leaves the label's name unset.
 */
#include "ClaimKit/ui/kit/KitLabel.h"

#include "platform/ui/Label.h"

#include <QColor>
#include <QFont>

namespace ck {

platform::Label *makeKitLabel(QWidget *parent, const QFont &font, const QColor &color, const QString &objectName,
                              int numberOfLines)
{
    auto *label = new platform::Label(parent);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    label->setFont(font);
    label->setTextColor(color);
    label->setNumberOfLines(numberOfLines);
    return label;
}

} // namespace ck
