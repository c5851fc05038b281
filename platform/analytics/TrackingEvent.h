#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace platform::analytics {

using Parameters = QMap<QString, QString>;

// One usage event as the app describes it: where it happened (path), what it was (description), its
// kind ("view" for screen views) and its custom parameters.
struct TrackingEvent {
    std::optional<QString> eventPath;
    std::optional<QString> eventDescription;
    std::optional<QString> eventType;
    std::optional<Parameters> customParams;
};

// Custom-parameter keys that have a meaning of their own at the analytics service.
namespace ServiceKeys {
inline constexpr char visitorId[] = "visitor_id";
inline constexpr char authenticatedUser[] = "uid";
inline constexpr char eventType[] = "event_type";
inline constexpr char scenarioName[] = "scenario_name";
inline constexpr char scenarioStep[] = "scenario_step";
inline constexpr char query[] = "query";
} // namespace ServiceKeys

} // namespace platform::analytics
