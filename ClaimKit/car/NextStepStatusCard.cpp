/*
 * Turns the claim's current report into the data of the closing status card and hands it to the
 * completion before returning. Three checks run in order, on the report, the risk and the created
 * claim; the first that fails ends the call with null content and an error. Past them, the values
 * are copied into a DataSource that the card content then shares.
 */
#include "ClaimKit/car/NextStepStatusCard.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/RiscReading.h"

namespace ck {

namespace {

// Holds its own copies with no link back to the report, so a card already handed out keeps its
// values when the report changes later.
class DataSource final : public NextStepWorkshopFareStatusCardViewDataSource {
public:
    DataSource(QString registration, QString product, QString claim, CIPSVWorkshop shop, bool rental)
        : m_registration(std::move(registration)), m_product(std::move(product)), m_claim(std::move(claim)),
          m_workshop(std::move(shop)), m_rental(rental)
    {
    }
    QString registrationNumber() const override { return m_registration; }
    QString productName() const override { return m_product; }
    QString claimNumber() const override { return m_claim; }
    CIPSVWorkshop workshop() const override { return m_workshop; }
    bool hasOrderedRental() const override { return m_rental; }

private:
    QString m_registration;
    QString m_product;
    QString m_claim;
    CIPSVWorkshop m_workshop;
    bool m_rental;
};

EmbedableContentProviderError failure(const char *reason)
{
    return EmbedableContentProviderError::failedToProvideContent(QString::fromUtf8(reason));
}

} // namespace

void nextStepStatusCard(IncidentReporter &claim, const EmbedableContentProvider::ContentCompletion &completion)
{
    // Holds the report for the whole call, because car and orderable are raw pointers obtained
    // from it.
    const auto report = claim.currentReport();
    CarReport *car = carReportOf(report.get());
    const CIPSVWorkshopOrderable *orderable = car ? car->workshopOrderable() : nullptr;
    // The test of orderable covers car too: without a car report orderable is null, so car is not
    // dereferenced.
    if (!orderable || !car->registeredCarReport()) {
        completion(nullptr, failure("No CIIncidentInvolvingOnePartyReport to work with"));
        return;
    }
    if (!report->risc || !riscreading::isCarRisc(*report->risc)) {
        completion(nullptr, failure("Risc is not of type CIRisc."));
        return;
    }
    // The card needs the created claim. A claim without a workshop order (the customer chose
    // another workshop, or the chat had no workshop step) still gets its card, without the
    // workshop's part.
    if (!report->createdIncidentResponse) {
        completion(nullptr, failure("No created incident to work with"));
        return;
    }
    // Without a selected workshop, workshop() returns a default-constructed CIPSVWorkshop, so its
    // reader has to tell that case by the content.
    auto source = std::make_shared<const DataSource>(
        riscreading::registrationNumber(*report->risc), riscreading::firstCoverageProductName(*report->risc),
        report->createdIncidentResponse->claimNumber, orderable->selectedWorkshop.value_or(CIPSVWorkshop{}),
        orderable->rentalCarNeeded);
    CarCardData card;
    card.nextStepCard = std::move(source);
    completion(std::make_shared<CarCardContent>(std::move(card)), std::nullopt);
}

} // namespace ck
