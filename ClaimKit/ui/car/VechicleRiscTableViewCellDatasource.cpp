/*
 * Fills the inherited card fields once, in the constructor, from the given risc. Optional values
 * that are missing become empty strings, so the fixed captions stay even when there is nothing to
 * show beside them.
 */
#include "ClaimKit/ui/car/VechicleRiscTableViewCellDatasource.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"

namespace ck {

// The risc must not be null, as it is dereferenced straight away.
VechicleRiscTableViewCellDatasource::VechicleRiscTableViewCellDatasource(const std::shared_ptr<CIRisc> &risc)
{
    m_title = risc->registrationNumber().value_or(QString());
    m_subtitle = risc->make().value_or(QString()) + u' ' + risc->model().value_or(QString()) + u' '
                 + risc->firstRegisteredYear().value_or(QString());
    m_type = firstCoverageNameOf(*risc).value_or(QString());
    m_leftTitle = QStringLiteral("Årlig kjørelengde");
    m_leftTitleValue = risc->annualDrivingDistance().value_or(QString());
    m_rightTitle = QStringLiteral("Utløpsdato");
    m_rightTitleValue = expiryDateOf(*risc);
    m_illustrationAssetName = QStringLiteral("insurancetype-car");
    m_colorScheme = SVKFFColor::green();
    m_claimStatusViewPresenters = activeClaimsOf(risc);
}

} // namespace ck
