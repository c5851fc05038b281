/*
 * Formats one picked moment twice, as a fixed pattern for the answer and as Norwegian text for
 * reading. Both methods choose by data type in the same way, so the two texts cover the same parts
 * of the moment.
 */
#include "ClaimKit/processguide/document/DateAnswerText.h"

#include <QLocale>

namespace ck {

QString DateAnswerText::value(DataType dataType, const QDateTime &picked)
{
    // QDate and QTime format in the proleptic Gregorian calendar with ASCII digits.
    switch (dataType) {
    case DataType::Time:
        return picked.time().toString(QStringLiteral("HH:mm"));
    // 17 May 2016 at 10:05:42 gives "2016-05-17T10:05"; seconds and time zone are left out.
    case DataType::DateTime:
        return picked.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
            + picked.time().toString(QStringLiteral("HH:mm"));
    default:
        return picked.date().toString(QStringLiteral("yyyy-MM-dd"));
    }
}

QString DateAnswerText::readableValue(DataType dataType, const QDateTime &picked)
{
    const QLocale norwegian(QStringLiteral("nb_NO"));
    const QString day = norwegian.toString(picked.date(), QStringLiteral("d. MMMM yyyy"));
    const QString time = norwegian.toString(picked.time(), QStringLiteral("HH:mm"));
    switch (dataType) {
    case DataType::Time:
        return time;
    case DataType::DateTime:
        return day + QStringLiteral(" kl. ") + time;
    default:
        return day;
    }
}

} // namespace ck
