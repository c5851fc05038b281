/*
 * Prints a damage zone as its id and its rectangle's x, y, width and height.
 */
#include "ClaimKit/chat/CarDamageArea.h"

namespace ck {

QString CarDamageArea::description() const
{
    return QStringLiteral("CarDamageArea(id: %1, area: (%2, %3, %4, %5))")
        .arg(id)
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

} // namespace ck
