#pragma once

#include <platform/analytics/TrackingEvent.h>

// Keys of the custom parameters of usage events, and the first part of every event path.
namespace svk::TrackingTags {
inline constexpr char pathPrefix[] = "/solvarkin/";
inline constexpr char appKey[] = "wa_app";
inline constexpr char marketKey[] = "wa_mkt";
inline constexpr char languageKey[] = "wa_lang";
inline constexpr char signedInKey[] = "wa_sta";
inline constexpr char uniqueIdKey[] = "wa_uid";
inline constexpr char relationshipKey[] = "wa_eg1";
inline constexpr char eventNameKey[] = "wa_event";
inline constexpr char errorKey[] = "wa_error";
// Parameters that the analytics service itself defines.
inline constexpr const char *visitorIdKey = platform::analytics::ServiceKeys::visitorId;
inline constexpr const char *authenticatedUserKey = platform::analytics::ServiceKeys::authenticatedUser;
inline constexpr const char *eventTypeKey = platform::analytics::ServiceKeys::eventType;
inline constexpr const char *scenarioNameKey = platform::analytics::ServiceKeys::scenarioName;
inline constexpr const char *scenarioStepKey = platform::analytics::ServiceKeys::scenarioStep;
inline constexpr const char *queryKey = platform::analytics::ServiceKeys::query;
} // namespace svk::TrackingTags
