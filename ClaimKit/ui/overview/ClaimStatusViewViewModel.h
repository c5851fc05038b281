#pragma once

#include "ClaimKit/ui/overview/ClaimStatusViewPresentable.h"

#include <memory>

namespace ck {

class Claim;

// One claim row's values, taken from a stored claim when the card is filled.
class ClaimStatusViewViewModel final : public ClaimStatusViewPresentable {
public:
    // `index` is the claim's position on its card, counted from 1.
    ClaimStatusViewViewModel(int index, const Claim &claim);

    QString claimIndex() const override { return m_claimIndex; }
    QString claimNumber() const override { return m_claimNumber; }
    std::optional<QString> reportedAtDate() const override { return m_reportedAtDate; }
    // The claim's own description, so the customer sees which claim a row is.
    std::optional<QString> claimDescription() const override { return m_claimDescription; }

private:
    QString m_claimIndex;
    QString m_claimNumber;
    std::optional<QString> m_reportedAtDate;
    std::optional<QString> m_claimDescription;
};

} // namespace ck
