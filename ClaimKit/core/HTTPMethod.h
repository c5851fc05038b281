#pragma once

#include <QString>

#include <optional>

namespace ck {

enum class HTTPMethod { OPTIONS, GET, HEAD, POST, PUT, PATCH, DELETE, TRACE, CONNECT };

// The method's text, also its printed form ("GET").
QString rawValue(HTTPMethod method);
// Exactly the nine upper-case names; anything else is none.
std::optional<HTTPMethod> httpMethodFromRawValue(const QString &raw);

} // namespace ck
