#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace ck {

// A date formatter with a fixed pattern. Without a locale or time zone of its own it follows the
// device's, read at the moment it formats.
class DateFormatter {
public:
    explicit DateFormatter(QString dateFormat, std::optional<QLocale> locale = std::nullopt);

    // "dd.MM.yyyy": expiry dates and claim dates shown to the customer.
    static DateFormatter dayMonthYearFormatter();
    // "yyyy-MM-dd" in the C locale: dates sent to the back end.
    static DateFormatter serverDateFormatter();
    // "dd. MMMM yyyy" in nb_NO: the incident date inside chat texts.
    static DateFormatter longNorwegianDateFormatter();
    // "HH:mm" in the C locale: the answer of the chat's time picker.
    static DateFormatter timeFormatter();

    const QString &dateFormat() const { return m_dateFormat; }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }
    void setLocale(const QLocale &locale) { m_locale = locale; }

    QString string(const QDateTime &date) const;
    // The date the text names, at midnight in the formatter's time zone; invalid when it names none.
    QDateTime date(const QString &text) const;

private:
    QString m_dateFormat;
    std::optional<QLocale> m_locale;
    std::optional<QTimeZone> m_timeZone;
};

// Appends `text` as UTF-8.
void appendString(QByteArray &buffer, const QString &text);

} // namespace ck
