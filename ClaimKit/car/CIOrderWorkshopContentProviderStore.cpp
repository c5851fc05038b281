/*
 * Supplies the chat's content for the steps of ordering a workshop, chosen by event id.
 * embedableContentProvider makes a new provider bound to the claim; a provider's redirectEventId
 * may send the chat on to another event, and its prepareContent hands a content or an error to the
 * completion. The steps share the orderable part of the current report: "q2" stores the case's
 * workshops, rental terms and id there, and the later steps read them, so "q2" has to succeed
 * first. The report is looked up when the main-thread work runs, not when the provider is made.
 */
#include "ClaimKit/car/CIOrderWorkshopContentProviderStore.h"

#include "ClaimKit/car/CIPSVWorkshopOrdering.h"
#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/car/CarProviderFailure.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/MainThread.h"
#include "ClaimKit/core/Utilities.h"
#include "ClaimKit/model/CIRisc.h"

namespace ck {

namespace {

// Null stands for both "no current report" and "a report that cannot order a workshop", so callers
// need one test. The shared pointer is returned, not the orderable part, so that a caller keeps
// the report alive while it works with references into it.
std::shared_ptr<IncidentReportType> orderableReport(const IncidentReporter &claim)
{
    const auto &report = claim.currentReport();
    CarReport *car = carReportOf(report.get());
    return car && car->workshopOrderable() ? report : nullptr;
}

// Follows both pointers unchecked: call it only with a non-null report that came from
// orderableReport, and hold that report for as long as the reference is used.
CIPSVWorkshopOrderable &orderable(const std::shared_ptr<IncidentReportType> &report)
{
    return *report->carReport()->workshopOrderable();
}

const char *const kNoOrderable = "No CIPSVWorkshopOrderable to work with";

// Without rental terms the rental-car question is skipped and the order confirmed without one.
void redirectWithoutRentalInfo(IncidentReporter &claim, const EmbedableContentProvider::RedirectCompletion &completion)
{
    // The completion is copied into the task, but the claim is captured by reference and has to
    // outlive it.
    onMainThread([&claim, completion] {
        auto report = orderableReport(claim);
        // Without an orderable report the answer is "no redirect"; the error for that case comes
        // from the check in prepareContent.
        if (report && !orderable(report).fetchedRentalInfo)
            completion(true, QStringLiteral("q4-no-rental"));
        else
            completion(false, std::nullopt);
    });
}

EmbedableContentPtr emptyComponent()
{
    CarCardData card;
    // Sets the optional to an empty list, which is not the same as leaving it unset: the card has
    // a workshop list, only with nothing in it.
    card.workshops.emplace();
    return std::make_shared<CarCardContent>(std::move(card));
}

} // namespace

void CIOrderWorkshopContentProviderStore::CreateIncidentForIncidentInvolvingOnePartyOnlyAndImageProvider::prepareContent(
    ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        const auto report = claim.currentReport();
        const auto subLevel = report ? report->subLevelIncidentPickerData() : std::nullopt;
        // The greeting is left out for the sub-level code "MV020" alone. With no report or no
        // sub-level the comparison is never reached and the greeting stays.
        const QString prefix = subLevel && subLevel->code == QLatin1String("MV020") ? QString()
                                                                                   : QStringLiteral("Håper det går bra med deg.\n");
        // This step has no failure path: even without a report it delivers the text and picture.
        completion(std::make_shared<TextAndImageContent>(
                       PlaceholderMap{{QStringLiteral("{prefixHelperText}"), prefix},
                                      {QStringLiteral("{roadsideAssistanceDeductibleCostInformation}"),
                                       roadsideAssistanceDeductibleCostInformation(claim.preparedRisc())}},
                       imageInFrameworkWithNamed(QStringLiteral("illustration_rescue_vehicle")), std::nullopt),
                   std::nullopt);
    });
}

void CIOrderWorkshopContentProviderStore::CreatePSVCaseWithWorkshopsAndSuggestedWorkshopProvider::prepareContent(
    ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = orderableReport(claim);
        if (!report)
            return completion(nullptr, contentFailure(kNoOrderable));
        // An error from the request is passed on unchanged. Missing report data arrives as (false,
        // none) and gets the general failure text, because the chat should receive either a
        // content or an error.
        CIPSVWorkshopOrdering::createPSVCase(report, [completion](bool success, OptionalError error) {
            if (success)
                completion(emptyComponent(), std::nullopt);
            else if (error)
                completion(nullptr, std::move(error));
            else
                completion(nullptr, contentFailure("Failed to create PSV case"));
        });
    });
}

void CIOrderWorkshopContentProviderStore::ChooseWorkshopProvider::redirectEventId(RedirectCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = orderableReport(claim);
        if (!report)
            return completion(false, std::nullopt);
        const auto &order = orderable(report);
        // Tests whether the case reply held these items, not what they say: a choice flag of false
        // passes here and is judged below. If either is absent there is no redirect.
        if (!order.chooseWorkshop || !order.fetchedWorkshops)
            return completion(false, std::nullopt);
        // The target's own redirect is not asked by the chat, so a case without rental terms
        // skips the rental question here already.
        if (!*order.chooseWorkshop || order.fetchedWorkshops->empty())
            return completion(true, order.fetchedRentalInfo ? QStringLiteral("q4-no-workshop") : QStringLiteral("q4-no-rental"));
        // Reached with a choice flag of true and at least one workshop. For example, true with two
        // workshops asks the question, while true with an empty list goes to "q4-no-workshop", or
        // to "q4-no-rental" if there are no rental terms.
        completion(false, std::nullopt);
    });
}

void CIOrderWorkshopContentProviderStore::ChooseWorkshopProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = orderableReport(claim);
        if (!report)
            return completion(nullptr, contentFailure(kNoOrderable));
        const auto &order = orderable(report);
        // An absent list and an empty one both end here, which is what makes front() valid below.
        if (!order.fetchedWorkshops || order.fetchedWorkshops->empty())
            return completion(nullptr, contentFailure("No workshops to work with"));
        // The first workshop is also the one createPSVCase preselects, so suggestion and
        // preselection agree. Change the two together.
        const CIPSVWorkshop suggested = order.fetchedWorkshops->front();
        CarCardData card;
        card.suggestedWorkshop = suggested;
        // The "q3-a1" action carries the workshop itself in a std::any, next to its name for the
        // label. Reading it back needs exactly the type CIPSVWorkshop; any other type fails the
        // cast.
        completion(std::make_shared<CarCardContent>(
                       std::move(card),
                       std::vector<ActionHandOffContent>{
                           {QStringLiteral("q3-a1"), PlaceholderMap{{QStringLiteral("{workshop}"), suggested.name}}, std::any(suggested)}}),
                   std::nullopt);
    });
}

void CIOrderWorkshopContentProviderStore::CarServiceCentersProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = orderableReport(claim);
        if (!report)
            return completion(nullptr, contentFailure(kNoOrderable));
        CarCardData card;
        // An absent list becomes an empty one, so this screen shows no entries where the
        // suggestion step would fail.
        card.workshops = orderable(report).fetchedWorkshops.value_or(std::vector<CIPSVWorkshop>{});
        completion(std::make_shared<CarCardContent>(std::move(card)), std::nullopt);
    });
}

void CIOrderWorkshopContentProviderStore::ChosenWorkshopEventProvider::redirectEventId(RedirectCompletion completion)
{
    redirectWithoutRentalInfo(m_claim, completion);
}

void CIOrderWorkshopContentProviderStore::ChosenWorkshopEventProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = orderableReport(claim);
        if (!report)
            return completion(nullptr, contentFailure(kNoOrderable));
        const auto &selected = orderable(report).selectedWorkshop;
        // Empty after a case without usable workshops; such a case belongs to the "q4-no-workshop"
        // question, which does not need a name.
        if (!selected)
            return completion(nullptr, contentFailure("No selected workshop to work with"));
        completion(std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{workshop}"), selected->name}}, std::nullopt),
                   std::nullopt);
    });
}

void CIOrderWorkshopContentProviderStore::NoChosenWorkshopEventProvider::redirectEventId(RedirectCompletion completion)
{
    redirectWithoutRentalInfo(m_claim, completion);
}

void CIOrderWorkshopContentProviderStore::NoChosenWorkshopEventProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        // Only the report is required here. The lack of a workshop is the normal state for this
        // question, not an error.
        if (!orderableReport(claim))
            return completion(nullptr, contentFailure(kNoOrderable));
        completion(emptyComponent(), std::nullopt);
    });
}

void CIOrderWorkshopContentProviderStore::ConfirmPSVWorkshopProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = orderableReport(claim);
        if (!report)
            return completion(nullptr, contentFailure(kNoOrderable));
        // The report is captured so that the answer is matched with the report that was confirmed,
        // even if the claim's current report has changed by then.
        CIPSVWorkshopOrdering::confirmPSVWorkshopOrder(report, [report, completion](bool success, OptionalError error) {
            if (!success)
                return error ? completion(nullptr, std::move(error)) : completion(nullptr, contentFailure("Failed to confirm PSV case"));
            const auto &selected = orderable(report).selectedWorkshop;
            const QString phoneNumber = selected ? selected->phoneNumber : QString();
            // Without a workshop (or its number) there is no one to call: the sentence is left out.
            const QString orCall = phoneNumber.trimmed().isEmpty() ? QString()
                                                                   : QStringLiteral(", eller du kan ringe dem på ") + phoneNumber;
            // Both placeholders are filled, so the text can use the bare number or the whole
            // phrase. A number of "12345678" gives ", eller du kan ringe dem på 12345678"; a
            // number of only spaces gives an empty phrase.
            completion(std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{workshopPhoneNumber}"), phoneNumber},
                                                                    {QStringLiteral("{orCallTheWorkshop}"), orCall}},
                                                     std::nullopt),
                       std::nullopt);
        });
    });
}

EmbedableContentProviderPtr CIOrderWorkshopContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    if (eventId == QLatin1String("q1"))
        return std::make_shared<CreateIncidentForIncidentInvolvingOnePartyOnlyAndImageProvider>(m_claim);
    if (eventId == QLatin1String("q2"))
        return std::make_shared<CreatePSVCaseWithWorkshopsAndSuggestedWorkshopProvider>(m_claim);
    if (eventId == QLatin1String("q3"))
        return std::make_shared<ChooseWorkshopProvider>(m_claim);
    if (eventId == QLatin1String("q3-a2-fq1"))
        return std::make_shared<CarServiceCentersProvider>(m_claim);
    if (eventId == QLatin1String("q4"))
        return std::make_shared<ChosenWorkshopEventProvider>(m_claim);
    if (eventId == QLatin1String("q4-no-workshop"))
        return std::make_shared<NoChosenWorkshopEventProvider>(m_claim);
    // The skipped question and both follow-ups end in the same confirmation. The event id does not
    // carry the rental answer on: the confirmation reads it from the report, so it has to be
    // registered before this content is prepared.
    if (eventId == QLatin1String("q4-no-rental") || eventId == QLatin1String("q4-a1-fq1") || eventId == QLatin1String("q4-a2-fq1"))
        return std::make_shared<ConfirmPSVWorkshopProvider>(m_claim);
    // Ids are compared exactly, and an unknown one gives null, which the caller has to expect.
    return nullptr;
}

} // namespace ck
