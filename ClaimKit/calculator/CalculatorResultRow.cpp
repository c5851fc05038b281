/*
 * Writes one row as JSON with its cells in order; the type goes out as its enum number, so
 * renumbering the enum changes the format.
 */
#include "ClaimKit/calculator/CalculatorResultRow.h"

#include <QJsonArray>

namespace ck {

QJsonObject CalculatorResultRow::toJSON() const
{
    QJsonArray cells;
    for (const CalculatorResultRowValue &value : values)
        cells.append(value.toJSON());
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("number"), number},
        {QStringLiteral("type"), qint64(type)},
        {QStringLiteral("values"), cells},
    };
}

} // namespace ck
