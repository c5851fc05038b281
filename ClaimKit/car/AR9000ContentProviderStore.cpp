/*
 * Takes the customer from a workshop search to a phone call, with the current glass report as the
 * shared state. The first event fetches the workshops and stores them in the report, the next two
 * read that list, and the last reads the workshop selected from it. The order matters: the
 * suggestion fails if no fetch has filled the list, and the last event fails without a selection.
 * Workshops offered for a call carry their phone number along to the answer.
 */
#include "ClaimKit/car/AR9000ContentProviderStore.h"

#include "ClaimKit/car/CIPSVWorkshopReading.h"
#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/car/CarChatRequests.h"
#include "ClaimKit/car/CarProviderFailure.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/MainThread.h"
#include "ClaimKit/core/ChatRouters.h"
#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/Risc.h"

namespace ck {

namespace {

// Returns a pointer to the glass part that shares ownership of the whole current report. A caller
// can therefore hold it across a request, even if the reporter moves on to another report
// meanwhile. Null means there is no current glass report.
std::shared_ptr<AR9000Report> glassReport(const IncidentReporter &claim)
{
    const auto &current = claim.currentReport();
    CarReport *car = carReportOf(current.get());
    AR9000Report *glass = car ? car->glassReport() : nullptr;
    return glass ? std::shared_ptr<AR9000Report>(current, glass) : nullptr;
}

// The number travels twice: as the "{phoneNumber}" text and as the value handed to the action.
// std::any gives a value back only as the exact type stored, so a change to the type of
// phoneNumber must be matched where the value is read.
ActionHandOffContent callHandOff(const QString &actionId, const CIPSVWorkshop &workshop)
{
    return {actionId, PlaceholderMap{{QStringLiteral("{phoneNumber}"), workshop.phoneNumber}}, std::any(workshop.phoneNumber)};
}

} // namespace

// Checks the chain from report to risc to insurance to customer before any request goes out, and
// each gap has its own error text. The customer is required even when the phone's position is
// known and the zip code goes unused.
void AR9000ContentProviderStore::FetchGlassWorkshopsProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = glassReport(claim);
        if (!report)
            return completion(nullptr, contentFailure("No AR9000Report created in IncidentReporter to work with"));
        if (!report->risc)
            return completion(nullptr, contentFailure("No prepared Risc in IncidentReporter to work with"));
        const auto insurance = report->risc->insurance();
        if (!insurance)
            return completion(nullptr, contentFailure("No Insurance for Risc to work with"));
        const auto customer = insurance->customer();
        if (!customer)
            return completion(nullptr, contentFailure("No Customer for Insurance to work with"));
        // Holds the report itself and not the reporter, so a late answer is stored in the report
        // that started the search.
        auto received = [report, completion](const QJsonArray &workshops, const std::optional<RequestError> &error) {
            // On an error the report's list is left as it was.
            if (error)
                return completion(nullptr, *error);
            // The list must be stored before the completion runs, because the completion lets the
            // chat go on to events that read it. An empty result counts as success here; it is the
            // suggestion that fails on it.
            report->fetchedWorkshops = cipsvreading::workshops(workshops);
            completion(std::make_shared<TextContent>(PlaceholderMap{{QString(), QString()}}, std::nullopt), std::nullopt);
        };
        // The position is preferred because it tells where the customer is now. Both requests
        // share the one callback, so the rest of the step doesn't depend on which search was made.
        if (const auto coordinate = LocationManager::sharedManager().userLocationCoordinate())
            CarChatRequests::fetchGlassWorkshops(coordinateText(coordinate->latitude()), coordinateText(coordinate->longitude()),
                                                 received);
        else
            CarChatRequests::fetchGlassWorkshops(customer->zipCode(), received);
    });
}

void AR9000ContentProviderStore::SuggestedGlassWorkshopProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = glassReport(claim);
        if (!report)
            return completion(nullptr, contentFailure("No AR9000Report created in IncidentReporter to work with"));
        // A list that was never fetched and a fetched but empty one fail alike. The check also
        // guards front() below, which is undefined on an empty vector.
        if (!report->fetchedWorkshops || report->fetchedWorkshops->empty())
            return completion(nullptr, contentFailure("No fetched workshops to work with"));
        // Takes the first entry in the order the list was stored; nothing is sorted here. It is
        // copied since both the card and the hand-off use it.
        const CIPSVWorkshop suggested = report->fetchedWorkshops->front();
        CarCardData card;
        card.suggestedWorkshop = suggested;
        completion(std::make_shared<CarCardContent>(std::move(card),
                                                    std::vector<ActionHandOffContent>{callHandOff(QStringLiteral("q2-a1"), suggested)}),
                   std::nullopt);
    });
}

void AR9000ContentProviderStore::AllGlassWorkshopsProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = glassReport(claim);
        if (!report)
            return completion(nullptr, contentFailure("No AR9000Report created in IncidentReporter to work with"));
        CarCardData card;
        // The list is passed on without a check, so an unset or empty one still completes as
        // success, unlike the suggestion.
        card.workshops = report->fetchedWorkshops;
        completion(std::make_shared<CarCardContent>(std::move(card)), std::nullopt);
    });
}

void AR9000ContentProviderStore::ChosenGlassWorkshopProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = glassReport(claim);
        if (!report)
            return completion(nullptr, contentFailure("No AR9000Report to work with"));
        // The selection is made outside this class and must be in the report before this event is
        // prepared.
        if (!report->selectedWorkshop)
            return completion(nullptr, contentFailure("No workshop to work with"));
        const CIPSVWorkshop &chosen = *report->selectedWorkshop;
        // "q3" offers its own call answer "q3-a1": an action is listed by one event only, so the
        // suggestion's "q2-a1" cannot be offered again here.
        completion(std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{workshop}"), chosen.name},
                                                                {QStringLiteral("{phoneNumber}"), chosen.phoneNumber}},
                                                 std::vector<ActionHandOffContent>{callHandOff(QStringLiteral("q2-a1"), chosen),
                                                                                   callHandOff(QStringLiteral("q3-a1"), chosen)}),
                   std::nullopt);
    });
}

// An id without a case gives null. A new provider is made on every call, which costs little
// because the state lives in the report.
EmbedableContentProviderPtr AR9000ContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    if (eventId == QLatin1String("q1"))
        return std::make_shared<FetchGlassWorkshopsProvider>(m_claim);
    if (eventId == QLatin1String("q2"))
        return std::make_shared<SuggestedGlassWorkshopProvider>(m_claim);
    if (eventId == QLatin1String("q2-a2-fq1"))
        return std::make_shared<AllGlassWorkshopsProvider>(m_claim);
    if (eventId == QLatin1String("q3"))
        return std::make_shared<ChosenGlassWorkshopProvider>(m_claim);
    return nullptr;
}

} // namespace ck
