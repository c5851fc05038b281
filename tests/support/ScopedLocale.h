#pragma once

#include <QByteArray>

#include <clocale>
#include <ctime>
#include <string>

namespace testsupport {

// The process's C locale set to `name` (all categories) for the life of the object, as the
// application object sets it from LANG on a customer's machine. ok() is false when the system
// lacks the locale (scripts/setup makes nb_NO.UTF-8).
class ScopedCLocale {
public:
    explicit ScopedCLocale(const char *name = "nb_NO.UTF-8")
        : m_saved(std::setlocale(LC_ALL, nullptr))
        , m_ok(std::setlocale(LC_ALL, name) != nullptr)
    {
    }
    ~ScopedCLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    ScopedCLocale(const ScopedCLocale &) = delete;
    ScopedCLocale &operator=(const ScopedCLocale &) = delete;
    bool ok() const { return m_ok; }

private:
    std::string m_saved;
    bool m_ok;
};

// The process's time zone (TZ) set to `zone` for the life of the object; the one before comes back
// after, also when it was unset.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone)
        : m_wasSet(qEnvironmentVariableIsSet("TZ"))
        , m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_wasSet)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_wasSet;
    QByteArray m_saved;
};

} // namespace testsupport
