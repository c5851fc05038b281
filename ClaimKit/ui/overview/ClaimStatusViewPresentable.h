#pragma once

#include <QString>

#include <optional>

namespace ck {

// What one claim row of an insurance card shows.
class ClaimStatusViewPresentable {
public:
    virtual ~ClaimStatusViewPresentable() = default;
    // The claim's position on its card, from 1.
    virtual QString claimIndex() const = 0;
    virtual QString claimNumber() const = 0;
    virtual std::optional<QString> reportedAtDate() const = 0;
    virtual std::optional<QString> claimDescription() const = 0;
};

} // namespace ck
