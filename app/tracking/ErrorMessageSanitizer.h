#pragma once

#include "app/tracking/TrackingMetaCreator.h"

namespace svk {

// Turns a free error text into a parameter value the analytics service takes: at most 250
// user-perceived characters, the Norwegian letters folded, every character that is not a word
// character, "-", "_", ":" or "/" replaced by "_".
class TrackingMetaCreator::ErrorMessageSanitizer {
public:
    ErrorMessageSanitizer() = delete;
    static QString stringToTrackingString(const QString &text);

    static constexpr int maximumLength = 250;
};

} // namespace svk
