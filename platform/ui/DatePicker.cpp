/*
 * Keeps one date and time in step with a calendar, a time field or both. A new value passes
 * through clamped() and is then written to the widgets by show(); a change in a widget comes back
 * through takeFromWidgets(), the one place that emits valueChanged. The m_showing flag keeps
 * show() from triggering that path, so setDate() emits nothing.
 */
#include "platform/ui/DatePicker.h"

#include <QCalendarWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

DatePicker::DatePicker(Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_locale(QLocale(QStringLiteral("nb_NO")))
    , m_date(QDateTime::currentDateTime())
{
    setLocale(m_locale);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (mode != Mode::Time) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
        m_calendar->setLocale(m_locale);
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendar->setGridVisible(false);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::selectionChanged, this, &DatePicker::takeFromWidgets);
    }
    if (mode != Mode::Date) {
        m_time = new QTimeEdit(this);
        m_time->setObjectName(QStringLiteral("datePickerTime"));
        m_time->setLocale(m_locale);
        m_time->setDisplayFormat(QStringLiteral("HH:mm"));
        m_time->setWrapping(true);
        m_time->setAlignment(Qt::AlignCenter);
        QFont font = m_time->font();
        font.setPixelSize(22);
        m_time->setFont(font);
        layout->addWidget(m_time);
        connect(m_time, &QTimeEdit::timeChanged, this, &DatePicker::takeFromWidgets);
    }
    show(m_date);
}

// Rounds down to the minute step first and applies the bounds last, so a bound wins even off the
// step: with a step of 15, 10:44 becomes 10:30, but a minimum of 10:40 makes it 10:40. Rounding
// also drops the seconds.
QDateTime DatePicker::clamped(const QDateTime &date) const
{
    QDateTime result = date;
    if (m_minuteInterval > 1) {
        const QTime time = result.time();
        result.setTime(QTime(time.hour(), time.minute() - time.minute() % m_minuteInterval));
    }
    if (m_minimum && result < *m_minimum)
        result = *m_minimum;
    if (m_maximum && result > *m_maximum)
        result = *m_maximum;
    return result;
}

void DatePicker::setDate(const QDateTime &date, bool animated)
{
    (void)animated;
    if (!date.isValid())
        return;
    m_date = clamped(date);
    show(m_date);
}

void DatePicker::setMinimumDate(const std::optional<QDateTime> &date)
{
    // An invalid date clears the bound, like nullopt. The bound is stored before the calendar gets
    // it, because the calendar may move its selection and signal at once, and takeFromWidgets()
    // then clamps with m_minimum.
    m_minimum = date && date->isValid() ? date : std::nullopt;
    if (m_calendar)
        m_calendar->setMinimumDate(m_minimum ? m_minimum->date() : QDate(1752, 9, 14));
    m_date = clamped(m_date);
    show(m_date);
}

void DatePicker::setMaximumDate(const std::optional<QDateTime> &date)
{
    m_maximum = date && date->isValid() ? date : std::nullopt;
    if (m_calendar)
        m_calendar->setMaximumDate(m_maximum ? m_maximum->date() : QDate(9999, 12, 31));
    m_date = clamped(m_date);
    show(m_date);
}

void DatePicker::setMinuteInterval(int minutes)
{
    // Zero and negative steps become 1, and 45 becomes 30.
    m_minuteInterval = std::clamp(minutes, 1, 30);
    m_date = clamped(m_date);
    show(m_date);
}

void DatePicker::show(const QDateTime &date)
{
    // Without the flag, the calendar's signal would run takeFromWidgets() while the time field
    // still holds the old time.
    m_showing = true;
    if (m_calendar)
        m_calendar->setSelectedDate(date.date());
    if (m_time)
        m_time->setTime(date.time());
    m_showing = false;
}

void DatePicker::takeFromWidgets()
{
    if (m_showing)
        return;
    // Starting from the current value keeps the part that has no widget in this mode.
    QDateTime chosen = m_date;
    if (m_calendar)
        chosen.setDate(m_calendar->selectedDate());
    if (m_time)
        chosen.setTime(m_time->time());
    chosen = clamped(chosen);
    // A choice outside the range comes back to the bound, as the phone's wheels roll back.
    show(chosen);
    if (chosen == m_date)
        return;
    m_date = chosen;
    emit valueChanged(m_date);
}

} // namespace platform
