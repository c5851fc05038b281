#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace svk {

// Dates as ISO 8601 text, as the pattern "yyyy-MM-dd'T'HH:mm:ssZZZZZ" with the locale en_US_POSIX
// gives them: the zone offset in the extended form with a colon, or "Z" for zero offset.
class Date {
public:
    static constexpr char dateFormat[] = "yyyy-MM-dd'T'HH:mm:ssZZZZZ";

    // In the device's current time zone.
    static QString toISOString(const QDateTime &date);
    static QString toISOString(const QDateTime &date, const QTimeZone &zone);
};

} // namespace svk
