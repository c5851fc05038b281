/*
 * Formats and parses dates by a fixed pattern, where each factory pairs the pattern with a locale
 * or leaves it to the default one. A time zone, when set, governs both directions; otherwise local
 * time does.
 */
#include "ClaimKit/core/DateFormatter.h"

namespace ck {

DateFormatter::DateFormatter(QString dateFormat, std::optional<QLocale> locale)
    : m_dateFormat(std::move(dateFormat)), m_locale(std::move(locale))
{
}

DateFormatter DateFormatter::dayMonthYearFormatter() { return DateFormatter(QStringLiteral("dd.MM.yyyy")); }
// What goes to the back end is written in the C locale: a device locale may have digits of its own.
DateFormatter DateFormatter::serverDateFormatter() { return DateFormatter(QStringLiteral("yyyy-MM-dd"), QLocale::c()); }
DateFormatter DateFormatter::longNorwegianDateFormatter()
{
    return DateFormatter(QStringLiteral("dd. MMMM yyyy"), QLocale(QStringLiteral("nb_NO")));
}
DateFormatter DateFormatter::timeFormatter() { return DateFormatter(QStringLiteral("HH:mm"), QLocale::c()); }

QString DateFormatter::string(const QDateTime &date) const
{
    const QDateTime shown = m_timeZone ? date.toTimeZone(*m_timeZone) : date.toLocalTime();
    // The default locale is looked up at each call, so a later change of it reaches existing
    // formatters.
    return m_locale.value_or(QLocale()).toString(shown, m_dateFormat);
}

QDateTime DateFormatter::date(const QString &text) const
{
    QDateTime parsed = m_locale.value_or(QLocale()).toDateTime(text, m_dateFormat);
    if (!parsed.isValid())
        return {};
    if (m_timeZone)
        parsed = QDateTime(parsed.date(), parsed.time(), *m_timeZone);
    return parsed;
}

void appendString(QByteArray &buffer, const QString &text)
{
    buffer.append(text.toUtf8());
}

} // namespace ck
