#pragma once

#include <QString>

#include <optional>

namespace svk {

// Why a session ended: the session has ended (LOGOUT) or the app ended it itself (FORCED_LOGOUT).
enum class LogoutEvent { LOGOUT, FORCED_LOGOUT };

// The case name, as usage events carry it.
inline QString rawValue(LogoutEvent event)
{
    switch (event) {
    case LogoutEvent::LOGOUT:
        return QStringLiteral("LOGOUT");
    case LogoutEvent::FORCED_LOGOUT:
        return QStringLiteral("FORCED_LOGOUT");
    }
    return {};
}

inline std::optional<LogoutEvent> logoutEventFromRawValue(const QString &text)
{
    if (text == QLatin1String("LOGOUT"))
        return LogoutEvent::LOGOUT;
    if (text == QLatin1String("FORCED_LOGOUT"))
        return LogoutEvent::FORCED_LOGOUT;
    return std::nullopt;
}

} // namespace svk
