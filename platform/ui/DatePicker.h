#pragma once

#include <QDateTime>
#include <QLocale>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QTimeEdit;

namespace platform {

// The platform's date picker in the Norwegian locale: a month calendar for the date (weeks from
// Monday, Norwegian month and day names) and/or an hours:minutes field for the time. Its value
// always lies between the minimum and maximum date when they are set: a date set outside is
// moved to the nearest bound. valueChanged fires for every change the customer makes.
// Child names for tests: "datePickerCalendar", "datePickerTime".
class DatePicker : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Time, Date, DateAndTime };

    explicit DatePicker(Mode mode = Mode::DateAndTime, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    QLocale locale() const { return m_locale; }

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date, bool animated = false);
    std::optional<QDateTime> minimumDate() const { return m_minimum; }
    void setMinimumDate(const std::optional<QDateTime> &date);
    std::optional<QDateTime> maximumDate() const { return m_maximum; }
    void setMaximumDate(const std::optional<QDateTime> &date);
    int minuteInterval() const { return m_minuteInterval; }
    void setMinuteInterval(int minutes);

signals:
    void valueChanged(const QDateTime &date);

private:
    QDateTime clamped(const QDateTime &date) const;
    void show(const QDateTime &date);
    void takeFromWidgets();

    Mode m_mode;
    QLocale m_locale;
    QDateTime m_date;
    std::optional<QDateTime> m_minimum;
    std::optional<QDateTime> m_maximum;
    int m_minuteInterval = 1;
    QCalendarWidget *m_calendar = nullptr;
    QTimeEdit *m_time = nullptr;
    bool m_showing = false;
};

} // namespace platform
