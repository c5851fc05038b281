/*
 * Writes a moment as ISO 8601 text to the whole second, in the given zone or the system's.
 */
#include "app/shell/IsoDate.h"

#include <QLocale>

namespace svk {

QString Date::toISOString(const QDateTime &date)
{
    return toISOString(date, QTimeZone::systemTimeZone());
}

QString Date::toISOString(const QDateTime &date, const QTimeZone &zone)
{
    const QDateTime local = date.toTimeZone(zone);
    const QString text = QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    const int offset = local.offsetFromUtc();
    if (offset == 0)
        return text + QLatin1Char('Z');
    // The sign is written separately, so the minutes are taken from the absolute value: -12600
    // seconds give 210, written "-03:30".
    const int minutes = std::abs(offset) / 60;
    return text + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace svk
