/*
 * Derives from a risk the card values that take more than reading one field: the claim rows, the
 * expiry text and the first coverage's name.
 */
#include "ClaimKit/ui/overview/RiscCardContent.h"

#include "ClaimKit/core/DateFormatter.h"
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/Risc.h"
#include "ClaimKit/ui/overview/ClaimStatusViewViewModel.h"

namespace ck {

std::vector<std::shared_ptr<const ClaimStatusViewPresentable>> RiscCardContent::activeClaimsOf(const std::shared_ptr<Risc> &risc)
{
    std::vector<std::shared_ptr<const ClaimStatusViewPresentable>> presenters;
    int index = 1;
    // Numbers follow the order in which activeClaims returns the claims, so three claims get 1, 2
    // and 3.
    for (const auto &claim : Claim::activeClaims(risc))
        presenters.push_back(std::make_shared<ClaimStatusViewViewModel>(index++, *claim));
    return presenters;
}

QString RiscCardContent::expiryDateOf(const Risc &risc)
{
    const auto date = risc.effectiveUntillDate();
    return date ? DateFormatter::dayMonthYearFormatter().string(*date) : QString();
}

std::optional<QString> RiscCardContent::firstCoverageNameOf(const Risc &risc)
{
    const auto coverages = risc.allCoverages();
    // This test must come before front(), which is undefined on an empty vector.
    if (coverages.empty())
        return std::nullopt;
    return coverages.front()->productCoverageName();
}

} // namespace ck
