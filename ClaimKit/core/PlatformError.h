#pragma once

#include <QString>

namespace ck {

// A failure reported by the platform (transport, JSON writer or reader): a domain, a code and a
// text for people. Two are equal when all three are.
struct PlatformError {
    QString domain;
    long code = 0;
    QString localizedDescription;

    friend bool operator==(const PlatformError &, const PlatformError &) = default;
};

} // namespace ck
