/*
 * Fills the card's inherited fields once, in the constructor, from fixed texts and values read
 * from the insurance.
 */
#include "ClaimKit/ui/travel/TravelRiscTableViewCellDatasource.h"

#include "ClaimKit/model/RawValueEnum.h"
#include "ClaimKit/model/TIRisc.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"

namespace ck {

TravelRiscTableViewCellDatasource::TravelRiscTableViewCellDatasource(const std::shared_ptr<TIRisc> &risc)
{
    m_title = QStringLiteral("Reiseforsikring");
    // Without a coverage name the subtitle falls back to the travel category's raw value. The
    // pointer must not be null.
    m_subtitle = firstCoverageNameOf(*risc).value_or(rawValue(RiscCategory::Travel));
    m_leftTitle = QStringLiteral("Utløpsdato");
    m_leftTitleValue = expiryDateOf(*risc);
    m_illustrationAssetName = QStringLiteral("travelcard");
    m_colorScheme = SVKFFColor::yellow();
    m_claimStatusViewPresenters = activeClaimsOf(risc);
}

} // namespace ck
