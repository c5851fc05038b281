/*
 * Records the customer's answers about the damaged car in the current report, through
 * CIPSVWorkshopOrdering. The store turns an answer id into a command with its yes or no already
 * fixed, and the command finds the report when it is executed. Several ids can lead to the same
 * command, as one question may be asked on different paths.
 */
#include "ClaimKit/car/CIOrderWorkshopCommandProviderStore.h"

#include "ClaimKit/car/CIPSVWorkshopOrdering.h"
#include "ClaimKit/car/CarProviderFailure.h"
#include "ClaimKit/chat/IncidentReporter.h"

namespace ck {

namespace {
// Null means the current report takes no workshop order. The pointer is borrowed from the report
// and is meant for use within the call.
CIPSVWorkshopOrderable *orderable(const IncidentReporter &claim)
{
    CarReport *car = carReportOf(claim.currentReport().get());
    return car ? car->workshopOrderable() : nullptr;
}
} // namespace

// The null check must come first, because the report is passed on by reference. On failure nothing
// is registered, and the completion gets false with an error.
void CIOrderWorkshopCommandProviderStore::RegisterCarDrivable::execute(const ChatEventActionType &, const QVariant &,
                                                                       const ChatEventPtr &, Completion completion)
{
    auto *report = orderable(m_claim);
    if (!report)
        return completion(false, commandFailure("No CIPSVWorkshopOrderable report to work with"));
    CIPSVWorkshopOrdering::registerCarDrivable(*report, status);
    completion(true, std::nullopt);
}

// Registers before completing, so a following step that reads the report finds the answer in
// place.
void CIOrderWorkshopCommandProviderStore::RegisterRentalCarNeeded::execute(const ChatEventActionType &, const QVariant &,
                                                                           const ChatEventPtr &, Completion completion)
{
    auto *report = orderable(m_claim);
    if (!report)
        return completion(false, commandFailure("No CIPSVWorkshopOrderable report to work with"));
    CIPSVWorkshopOrdering::registerRentalCarNeeded(*report, status);
    completion(true, std::nullopt);
}

// Matches whole ids, so a follow-up answer such as "q1-a1-fq3-a2" is never taken for its parent.
// "q4-no-workshop-a2" gives RegisterRentalCarNeeded with false, just like "q4-a2". An id without a
// case gives null.
ActionCommandProviderPtr CIOrderWorkshopCommandProviderStore::actionCommandProvider(const QString &actionId) const
{
    if (actionId == QLatin1String("q1-a2") || actionId == QLatin1String("q1-a1-fq3-a1"))
        return std::make_shared<RegisterCarDrivable>(m_claim, true);
    if (actionId == QLatin1String("q1-a1-fq3-a2"))
        return std::make_shared<RegisterCarDrivable>(m_claim, false);
    // The rental question without a workshop has answers of its own: "q4" already lists
    // "q4-a1" and "q4-a2", and an answer belongs to one question only.
    if (actionId == QLatin1String("q4-a1") || actionId == QLatin1String("q4-no-workshop-a1"))
        return std::make_shared<RegisterRentalCarNeeded>(m_claim, true);
    if (actionId == QLatin1String("q4-a2") || actionId == QLatin1String("q4-no-workshop-a2"))
        return std::make_shared<RegisterRentalCarNeeded>(m_claim, false);
    // These answers end the chat and write nothing here; what was registered earlier stays in the
    // report.
    if (actionId == QLatin1String("q1-a1-fq3-a2-fq1-a1") || actionId == QLatin1String("q1-a1-fq3-a3-fq1-a1"))
        return std::make_shared<LeaveChatCommand>();
    return nullptr;
}

} // namespace ck
