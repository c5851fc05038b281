/*
 * Orders a workshop in two requests and keeps the customer's answers between them. createPSVCase
 * sends the claim, the incident code and a position, and stores the reply in the report's
 * orderable part; confirmPSVWorkshopOrder sends the driver, workshop and rental class under the
 * stored case id. The register functions only change the report, so each answer has to be
 * registered before the request that reads it: drivability before the case, workshop and rental
 * car before the confirmation. Both requests check their data first and fail through the
 * completion without sending.
 */
#include "ClaimKit/car/CIPSVWorkshopOrdering.h"

#include "ClaimKit/car/CIPSVWorkshopReading.h"
#include "ClaimKit/car/CarChatRequests.h"
#include "ClaimKit/chat/RiscReading.h"
#include "ClaimKit/core/ChatRouters.h"
#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Risc.h"

#include <QJsonArray>

namespace ck::CIPSVWorkshopOrdering {

namespace {

// The case request carries its truth values as the texts "true" and "false", not as JSON booleans.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The reason goes to the log only; the caller gets (false, none) and has to supply its own
// wording. The logged line is the one in this helper, so the function name passed in is what tells
// the call sites apart.
void fail(const char *function, const QString &message, const Completion &completion)
{
    Logger::error(message, __FILE__, QString::fromLatin1(function), __LINE__);
    completion(false, std::nullopt);
}

// Overwrites every field that comes from a case, with none where the reply lacks the item, so
// nothing of an earlier case survives. The customer's answers on drivability and rental car are
// left alone.
void storeCase(CIPSVWorkshopOrderable &orderable, const CarChatRequests::PSVCaseAnswer &answer)
{
    orderable.fetchedWorkshops.reset();
    if (answer.workshops)
        orderable.fetchedWorkshops = cipsvreading::workshops(*answer.workshops);
    // Cleared first, so that a reply without usable workshops cannot leave an older selection to
    // be confirmed. If the first of three entries does not read as a workshop, it has already been
    // dropped and the second one is selected.
    orderable.selectedWorkshop.reset();
    if (orderable.fetchedWorkshops && !orderable.fetchedWorkshops->empty())
        orderable.selectedWorkshop = orderable.fetchedWorkshops->front();
    orderable.fetchedRentalInfo = answer.rentalInfo ? cipsvreading::rentalInfo(*answer.rentalInfo) : std::nullopt;
    orderable.psvCaseId = answer.caseId;
    orderable.chooseWorkshop = answer.chooseWorkshop;
}

// One item is enough to count as a case: a reply with only a case id is stored, and so is one with
// an empty workshop list.
bool isEmpty(const CarChatRequests::PSVCaseAnswer &answer)
{
    return !answer.caseId && !answer.workshops && !answer.rentalInfo && !answer.chooseWorkshop;
}

} // namespace

void registerWorkshop(CIPSVWorkshopOrderable &report, const CIPSVWorkshop &workshop)
{
    CK_LOG_DEBUG(QStringLiteral("Pseudo-kode: Vi registrerer at bruker har vil bruke valgt verksted."));
    // Stores the workshop in place of the one createPSVCase preselected; the confirmation sends
    // whichever is here at that time.
    report.selectedWorkshop = workshop;
}

void registerCarDrivable(CIPSVWorkshopOrderable &report, bool status)
{
    CK_LOG_DEBUG(QStringLiteral("Pseudo-kode: Vi registrerer at bilen ") + (status ? QString() : QStringLiteral("ikke "))
                 + QStringLiteral("kan kjøres videre."));
    // Read when createPSVCase builds its request; a later change does not reach a case already
    // sent.
    report.carDrivable = status;
}

void registerRentalCarNeeded(CIPSVWorkshopOrderable &report, bool status)
{
    CK_LOG_DEBUG(QStringLiteral("Pseudo-kode: Vi registrerer at bruker ") + (status ? QString() : QStringLiteral("ikke "))
                 + QStringLiteral("trenger leiebil."));
    // With true, confirmPSVWorkshopOrder requires a default rental class and fails without one.
    report.rentalCarNeeded = status;
}

void createPSVCase(const std::shared_ptr<IncidentReportType> &report, Completion completion)
{
    CarReport *car = carReportOf(report.get());
    auto *orderable = car ? car->workshopOrderable() : nullptr;
    // The order of the tests matters: orderable is null whenever car is, so car is followed only
    // once it is known to exist.
    if (!orderable || !car->registeredCarReport())
        return fail("createPSVCase(completion:)", QStringLiteral("No CIPSVWorkshopOrderable to work with"), completion);
    if (!report->risc)
        return fail("createPSVCase(completion:)", QStringLiteral("No Risc to work with"), completion);
    const auto subLevel = report->subLevelIncidentPickerData();
    if (!subLevel)
        return fail("createPSVCase(completion:)",
                    QStringLiteral("No Incident Code provided in CIIncidentInvolvingOnePartyReport to work with"), completion);
    if (!report->createdIncidentResponse)
        return fail("createPSVCase(completion:)",
                    QStringLiteral("No createdIncidentResponse for CIIncidentInvolvingOnePartyReport to work with"), completion);
    const QString insuranceNumber = riscreading::insuranceNumber(*report->risc);
    const QString runningNumber = report->createdIncidentResponse->claimRunningNumber;
    QJsonObject body{{"forsikringsnummer", insuranceNumber},
                     {"lopenummer", runningNumber},
                     {"risikonr", riscreading::riscNumber(*report->risc)},
                     {"hendelsekode", subLevel->code},
                     {"damage", QStringLiteral("true")},
                     {"carDrivable", boolText(orderable->carDrivable)},
                     {"alreadyAtWorkshop", QStringLiteral("false")}};
    // The device position is preferred and the customer's zip code is the fallback. A logged-in
    // customer is therefore needed only when there is no position.
    if (const auto coordinate = LocationManager::sharedManager().userLocationCoordinate()) {
        body.insert("latitude", coordinateText(coordinate->latitude()));
        body.insert("longitude", coordinateText(coordinate->longitude()));
    } else {
        const auto customer = Customer::loggedInCustomer();
        if (!customer)
            return fail("createPSVCase(completion:)", QStringLiteral("No Customer to work with"), completion);
        body.insert("zipCode", customer->zipCode());
    }
    // orderable is a plain pointer; the report is captured beside it to keep it valid until the
    // answer arrives.
    CarChatRequests::createPSVCase(
        insuranceNumber, runningNumber, body,
        [report, orderable, completion](const CarChatRequests::PSVCaseAnswer &answer, const std::optional<RequestError> &error) {
            // Nothing is stored on an error, so the data of an earlier case stays as it was.
            if (error) {
                completion(false, *error);
                return;
            }
            // A reply that holds none of the case's items (not an object, or an empty one) is no
            // case: reporting it as created would only fail later, at the workshop question.
            if (isEmpty(answer)) {
                completion(false, RequestError::modelJSONParsingError(QStringLiteral("Unexpected json format")));
                return;
            }
            // Stored before completing, because the steps that follow the completion read the
            // report.
            storeCase(*orderable, answer);
            completion(true, std::nullopt);
        });
}

void confirmPSVWorkshopOrder(const std::shared_ptr<IncidentReportType> &report, Completion completion)
{
    CarReport *car = carReportOf(report.get());
    auto *orderable = car ? car->workshopOrderable() : nullptr;
    const char *function = "confirmPSVWorkshopOrder(completion:)";
    if (!orderable || !car->registeredCarReport())
        return fail(function, QStringLiteral("No CIPSVWorkshopOrderable to work with"), completion);
    if (!report->risc)
        return fail(function, QStringLiteral("No Risc in CIIncidentInvolvingOnePartyReport to work with"), completion);
    if (!report->createdIncidentResponse)
        return fail(function, QStringLiteral("No createdIncidentResponse for CIIncidentInvolvingOnePartyReport to work with"),
                    completion);
    // The id comes from a successful createPSVCase, but a reply may lack it and still be stored,
    // hence the separate check.
    if (!orderable->psvCaseId)
        return fail(function, QStringLiteral("No PSV caseId to work with"), completion);
    // The customer is always required here, unlike when the case is created, because the driver's
    // name and phone come from it.
    const auto customer = Customer::loggedInCustomer();
    if (!customer)
        return fail(function, QStringLiteral("No Customer to work with"), completion);
    QJsonObject body{{"driverFirstName", customer->firstName()},
                     {"driverLastName", customer->lastName()},
                     {"driverPhone", customer->mobilPhoneNumber()},
                     {"extraRequirements", QJsonArray()}};
    // The body names a workshop or sets "useOtherWorkshop", never both.
    if (orderable->selectedWorkshop) {
        body.insert("workshopId", orderable->selectedWorkshop->id);
        body.insert("workshopName", orderable->selectedWorkshop->name);
    } else {
        body.insert("useOtherWorkshop", true);
    }
    // When a car is needed but the rental terms or their default class are missing, nothing is
    // sent. When none is needed, "rentalClass" is left out even if terms were fetched.
    if (orderable->rentalCarNeeded) {
        const auto rentalClass = orderable->fetchedRentalInfo ? orderable->fetchedRentalInfo->defaultRentalClass() : std::nullopt;
        if (!rentalClass)
            return fail(function,
                        QStringLiteral("No defaulRentalClass from fetchedRentalInfo for CIIncidentInvolvingOnePartyReport to work with"),
                        completion);
        body.insert("rentalClass", rentalClass->type);
    }
    CarChatRequests::confirmPSVWorkshopOrder(riscreading::insuranceNumber(*report->risc),
                                             report->createdIncidentResponse->claimRunningNumber, *orderable->psvCaseId, body,
                                             [report, completion](bool success, const std::optional<RequestError> &error) {
                                                 // Success and error are passed on side by side, so a
                                                 // failure without an error can reach the caller.
                                                 completion(success, error ? OptionalError(*error) : std::nullopt);
                                             });
}

} // namespace ck::CIPSVWorkshopOrdering
