/*
 * Turns a predicate value into the text that predicate() compares an attribute with.
 */
#include "ClaimKit/model/CoreDataEntity.h"

namespace ck {

QString predicateText(const QVariant &value)
{
    // Handled apart because QVariant::toString would give "true" or "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

} // namespace ck
