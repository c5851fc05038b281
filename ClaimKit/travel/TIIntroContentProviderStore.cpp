/*
 * Fills the texts and cards of the travel intro's events and sends the chat elsewhere when
 * something they need is missing. A provider can work in two steps: redirectEventId may run a
 * request and name another event, and prepareContent builds the content from what is stored by
 * then. The current travel report carries results between them: the search before "q5" leaves its
 * sorted list there, and both the suggestion and the full list read it back. Providers are made
 * anew for each lookup, so their callbacks capture the claim, the report or the completion, but
 * not the provider itself.
 */
#include "ClaimKit/travel/TIIntroContentProviderStore.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/MainThread.h"
#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/Risc.h"
#include "ClaimKit/travel/EmergencyServiceDistance.h"
#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/travel/TravelCardData.h"
#include "ClaimKit/travel/TravelChatRequests.h"

namespace ck {

namespace {

// Callers test the result for null before they read from it.
std::shared_ptr<TIGenericReport> currentTravelReport(const IncidentReporter &claim)
{
    return travelReportOf(claim.currentReport());
}

// The reason is read as Latin-1, so it must not hold UTF-8 text beyond ASCII.
EmbedableContentProviderError failure(const char *reason)
{
    return EmbedableContentProviderError::failedToProvideContent(QString::fromLatin1(reason));
}

// Follows risc, insurance and customer in turn and gives null as soon as one is absent. A customer
// returned from here therefore also means that report.risc is set, which the SMS confirmation
// relies on when it reads the numbers from it.
std::shared_ptr<Customer> riscCustomer(const TIGenericReport &report)
{
    auto insurance = report.risc ? report.risc->insurance() : nullptr;
    return insurance ? insurance->customer() : nullptr;
}

// Filled by position, so the order must match the fields of EmergencyServiceContact. Country and
// city are both plain strings: swapping them would still compile.
TravelChatRequests::EmergencyServiceContact contact(const TIEmergencyService &service)
{
    return {service.name, service.adress, service.country, service.city, service.postalCode, service.phoneNumbers};
}

} // namespace

void TIIntroContentProviderStore::GreetingProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([completion] {
        auto customer = Customer::loggedInCustomer();
        // A missing customer is reported as a failure, unlike a missing selection in the providers
        // for "q4-fq1" and "q6", which complete with neither content nor error.
        if (!customer) {
            completion(nullptr, failure("No customer to work with"));
            return;
        }
        completion(std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{firstName}"), customer->firstName()}},
                                                 std::nullopt),
                   std::nullopt);
    });
}

void TIIntroContentProviderStore::ProviderTypesCheck::redirectEventId(RedirectCompletion completion)
{
    m_types->fetch([completion](const QJsonArray &elements, const std::optional<RequestError> &error) {
        // One readable element is enough: of three elements with two unreadable ones, the question
        // can still be asked.
        bool anyType = false;
        for (const QJsonValue &element : elements)
            anyType = anyType || ProviderType::fromJSON(element.toObject()).has_value();
        if (error || !anyType) {
            CK_LOG_ERROR(QStringLiteral("No emergency provider types to offer: ")
                         + (error ? error->description() : QStringLiteral("the list is empty")));
            // True with an event id sends the chat to that event; false without an id lets it stay
            // at the one it was about to show.
            completion(true, QStringLiteral("q4-no-provider-types"));
            return;
        }
        completion(false, std::nullopt);
    });
}

void TIIntroContentProviderStore::ProviderTypesCheck::prepareContent(ContentCompletion completion)
{
    completion(nullptr, std::nullopt);
}

void TIIntroContentProviderStore::SelectedSOSProviderType::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = currentTravelReport(claim);
        if (!report || !report->selectedEmergencyServiceType) {
            completion(nullptr, std::nullopt);
            return;
        }
        completion(std::make_shared<TextContent>(
                       PlaceholderMap{{QStringLiteral("{name}"), report->selectedEmergencyServiceType->displayName(true)}},
                       std::nullopt),
                   std::nullopt);
    });
}

// Checks in order what the search needs, first the chosen type's id, then a position, and only
// then asks the back end. Each path completes once.
void TIIntroContentProviderStore::SuggestedSOSProvider::redirectEventId(RedirectCompletion completion)
{
    auto report = currentTravelReport(m_claim);
    // Without a type id there is nothing to search for. The event is kept, and prepareContent
    // reports a failure unless the report already holds a list.
    if (!report || !report->selectedEmergencyServiceType || !report->selectedEmergencyServiceType->id) {
        completion(false, std::nullopt);
        return;
    }
    const LocationManager &locations = LocationManager::sharedManager();
    const auto location = locations.userLocationCoordinate();
    if (!location) {
        // Allowed but not found, the customer can only try again; not allowed, the settings help.
        completion(true, locations.hasLocationPermission() ? QStringLiteral("no-position") : QStringLiteral("no-location"));
        return;
    }
    // Copied, so the distances are later measured from the same point the search was made for,
    // even if the traveller has moved by the time the answer arrives.
    const QGeoCoordinate from = *location;
    // The report is held while the search runs: the answer belongs to the report it was asked for.
    TravelChatRequests::searchEmergencyProviders(
        *report->selectedEmergencyServiceType->id, from.latitude(), from.longitude(),
        [report, from, completion](const QJsonArray &elements, const std::optional<RequestError> &error) {
            // A failed request is treated like an empty answer, so both lead to the same event.
            const auto found = error ? std::vector<TIEmergencyService>() : TIEmergencyService::listFromJSON(elements);
            if (found.empty()) {
                completion(true, QStringLiteral("no-emergency-providers"));
                return;
            }
            // Must be stored before the completion runs, because prepareContent reads it from the
            // report. It takes the first entry as the nearest: services 12, 3 and 7 km away are
            // kept as 3, 7, 12, and the one at 3 km is suggested.
            report->fetchedEmergencyServices = emergencyservicedistance::orderedByDistance(found, from);
            completion(false, std::nullopt);
        });
}

void TIIntroContentProviderStore::SuggestedSOSProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = currentTravelReport(claim);
        if (!report) {
            completion(nullptr, failure("No TIGenericReport created in IncidentReporter to work with"));
            return;
        }
        // Covers both a search that stored nothing and an empty list; front() below is undefined
        // on an empty vector.
        if (!report->fetchedEmergencyServices || report->fetchedEmergencyServices->empty()) {
            completion(nullptr, failure("Did not find any emegency services"));
            return;
        }
        // A copy, so the card and the hand-off do not depend on the report's list staying as it
        // is.
        const TIEmergencyService nearest = report->fetchedEmergencyServices->front();
        ActionHandOffContent handOff{QStringLiteral("q5-a1"), PlaceholderMap{{QStringLiteral("{name}"), nearest.name}}, nearest};
        TravelCardData card;
        card.suggestedEmergencyService = nearest;
        completion(std::make_shared<TravelCardContent>(std::move(card), std::vector<ActionHandOffContent>{handOff}), std::nullopt);
        // The position has served its purpose once a service is suggested. The early returns above
        // do not get here and leave the location updates as they are.
        LocationManager::sharedManager().stopMonitoring();
    });
}

void TIIntroContentProviderStore::AllEmergencyServicesProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = currentTravelReport(claim);
        if (!report) {
            completion(nullptr, failure("No TIGenericReport created in IncidentReporter to work with"));
            return;
        }
        TravelCardData card;
        // Passed on as it is: if no list was fetched, the card's part stays empty and the content
        // is still delivered without an error.
        card.emergencyServices = report->fetchedEmergencyServices;
        completion(std::make_shared<TravelCardContent>(std::move(card)), std::nullopt);
    });
}

void TIIntroContentProviderStore::SelectedSOSProvider::redirectEventId(RedirectCompletion completion)
{
    auto report = currentTravelReport(m_claim);
    auto customer = report ? riscCustomer(*report) : nullptr;
    // The flag is false for "q6-sms-failed". Otherwise showing that event would send the SMS
    // again, and another failure would redirect it to itself.
    if (!m_sendsConfirmation || !report || !report->selectedEmergencyService || !customer) {
        completion(false, std::nullopt);
        return;
    }
    TravelChatRequests::sendSMSConfirmation(
        report->risc->insuranceNumber(), report->risc->riscNumber(), customer->mobilPhoneNumber(),
        contact(*report->selectedEmergencyService), [completion](bool success, const auto &) {
            // Only the success flag decides; the error's details are not looked at.
            if (success)
                completion(false, std::nullopt);
            else
                completion(true, QStringLiteral("q6-sms-failed"));
        });
}

void TIIntroContentProviderStore::SelectedSOSProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        auto report = currentTravelReport(claim);
        // The customer is required although the texts name only the service, so content appears
        // under the same conditions as the SMS is sent.
        if (!report || !report->selectedEmergencyService || !riscCustomer(*report)) {
            completion(nullptr, std::nullopt);
            return;
        }
        const TIEmergencyService &service = *report->selectedEmergencyService;
        // A service without an address fills its placeholder with an empty text.
        completion(std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{name}"), service.name},
                                                                {QStringLiteral("{address}"), service.adress.value_or(QString())}},
                                                 std::nullopt),
                   std::nullopt);
    });
}

// Ids are compared exactly, and an event not listed here gets null, meaning this store has no
// content for it.
EmbedableContentProviderPtr TIIntroContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    if (eventId == QLatin1String("q1"))
        return std::make_shared<GreetingProvider>();
    // Shares the store's own list object, so what the check fetches can still be read through
    // providerTypes() after the provider is gone.
    if (eventId == QLatin1String("q4"))
        return std::make_shared<ProviderTypesCheck>(m_providerTypes);
    if (eventId == QLatin1String("q4-fq1"))
        return std::make_shared<SelectedSOSProviderType>(m_claim);
    if (eventId == QLatin1String("q5"))
        return std::make_shared<SuggestedSOSProvider>(m_claim);
    if (eventId == QLatin1String("q5-a2-fq1"))
        return std::make_shared<AllEmergencyServicesProvider>(m_claim);
    if (eventId == QLatin1String("q6"))
        return std::make_shared<SelectedSOSProvider>(m_claim, true);
    if (eventId == QLatin1String("q6-sms-failed"))
        return std::make_shared<SelectedSOSProvider>(m_claim, false);
    return nullptr;
}

} // namespace ck
