/*
 * Keeps a request's header fields as a list in the order they were first set, searched from the
 * front because names match without case.
 */
#include "ClaimKit/core/URLRequest.h"

namespace ck {

void URLRequest::setValue(const QString &value, const QString &field)
{
    for (auto &entry : headerFields) {
        if (entry.first.compare(field, Qt::CaseInsensitive) == 0) {
            // The field keeps its place and the spelling its name was first given.
            entry.second = value;
            return;
        }
    }
    headerFields.append({field, value});
}

std::optional<QString> URLRequest::value(const QString &field) const
{
    for (const auto &entry : headerFields) {
        if (entry.first.compare(field, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return std::nullopt;
}

} // namespace ck
