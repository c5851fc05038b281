/*
 * Turns a claim into row texts once, at construction, so later changes to the claim show only
 * through a new view model.
 */
#include "ClaimKit/ui/overview/ClaimStatusViewViewModel.h"

#include "ClaimKit/core/DateFormatter.h"
#include "ClaimKit/model/Claim.h"

namespace ck {

ClaimStatusViewViewModel::ClaimStatusViewViewModel(int index, const Claim &claim)
    : m_claimIndex(QString::number(index)), m_claimNumber(claim.claimNumber())
{
    // A claim without a reported date leaves the optional empty.
    if (const auto reported = claim.reportedDate())
        m_reportedAtDate = DateFormatter::dayMonthYearFormatter().string(*reported);
    m_claimDescription = claim.claimDescription();
}

} // namespace ck
