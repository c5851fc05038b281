/*
 * Converts between methods and their texts by searching one shared table in both directions.
 */
#include "ClaimKit/core/HTTPMethod.h"

#include <array>

namespace ck {

namespace {
// A new enumerator needs a row here and a larger array size; without the row, rawValue() returns
// an empty string for it.
constexpr std::array<std::pair<HTTPMethod, const char *>, 9> kMethods{{
    {HTTPMethod::OPTIONS, "OPTIONS"}, {HTTPMethod::GET, "GET"},     {HTTPMethod::HEAD, "HEAD"},
    {HTTPMethod::POST, "POST"},       {HTTPMethod::PUT, "PUT"},     {HTTPMethod::PATCH, "PATCH"},
    {HTTPMethod::DELETE, "DELETE"},   {HTTPMethod::TRACE, "TRACE"}, {HTTPMethod::CONNECT, "CONNECT"},
}};
}

QString rawValue(HTTPMethod method)
{
    for (const auto &[value, text] : kMethods) {
        if (value == method)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<HTTPMethod> httpMethodFromRawValue(const QString &raw)
{
    for (const auto &[value, text] : kMethods) {
        // The comparison is case-sensitive, so "get" matches nothing.
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

} // namespace ck
