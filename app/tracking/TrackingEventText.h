#pragma once

#include <platform/analytics/TrackingEvent.h>

#include <QString>

namespace svk {

using TrackingEvent = platform::analytics::TrackingEvent;

// One diagnostic line: {eventPath: Optional("..."), eventType: ..., eventDescription: ...,
// customParams: Optional(["key": "value", ...])}, an absent value written as nil.
QString toString(const TrackingEvent &event);
// A parameter map as ["key": "value", ...] ([:] when empty).
QString toString(const platform::analytics::Parameters &parameters);

} // namespace svk
