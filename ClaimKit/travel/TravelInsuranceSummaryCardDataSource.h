#pragma once

#include <QString>

namespace ck {

// The values of the travel claim's summary card. The travel flow's claim-details step hands one
// out as its status card's content (TravelCardData::summaryCard).
class TravelInsuranceSummaryCardDataSource {
public:
    virtual ~TravelInsuranceSummaryCardDataSource() = default;
    // The amount paid, as text; shown before " kr".
    virtual QString paymentValue() const = 0;
    // The handling time in seconds, as text; shown before " sekunder".
    virtual QString processingTime() const = 0;
    virtual bool approved() const = 0;
    virtual QString claimNumber() const = 0;
};

} // namespace ck
