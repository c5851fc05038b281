#pragma once

#include "platform/net/HttpHeaders.h"

#include <QDateTime>
#include <QLatin1String>

#include <optional>

namespace platform::cachefreshness {

// How long a stored answer may stand in for the network, as its headers and the request's say.

// Whether a Cache-Control field names `directive` (with or without a value), in any case.
bool cacheControlHas(const HttpHeaders &headers, QLatin1String directive);
// The first max-age of the Cache-Control fields that reads as a whole number of seconds.
std::optional<qint64> maxAge(const HttpHeaders &headers);
// The Expires field, when it is a date in the form "Sun, 06 Nov 1994 08:49:37 GMT".
std::optional<QDateTime> expires(const HttpHeaders &headers);
// Fresh at `now`: neither side says no-cache, and the answer, stored at `storedAt`, is younger
// than its max-age or, without one, not past its Expires date.
bool isFresh(const HttpHeaders &responseHeaders, const HttpHeaders &requestHeaders, const QDateTime &storedAt,
             const QDateTime &now);

} // namespace platform::cachefreshness
