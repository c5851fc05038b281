/*
 * Orders roadside assistance in two separate ways. orderFalckRoadAssitanceByMail posts the
 * location under the report's claim, and for a roadside report without a claim creates that first;
 * orderFalckRoadAssistance builds a case from the report's car and customer and sends it to the
 * partner. The mail way shares one set of reports whose claim is being created, which has no lock
 * and so relies on the main thread.
 */
#include "ClaimKit/car/CIRoadsideAssistanceOrdering.h"

#include "ClaimKit/car/CarChatRequests.h"
#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/car/RoadsidePartnerRequest.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/RiscReading.h"
#include "ClaimKit/core/ChatRouters.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"

#include <set>

namespace ck::CIRoadsideAssistanceOrdering {

namespace {

// The type name is appended to the message, which is why the messages end in "in ". It takes a
// reference, so a null report has to be handled before calling.
void fail(const char *function, const QString &message, const IncidentReportType &report, const Completion &completion)
{
    Logger::error(message + report.typeName(), __FILE__, QString::fromLatin1(function), __LINE__);
    completion(false, std::nullopt);
}

void orderByMail(const std::shared_ptr<IncidentReportType> &report, const QString &from, const Completion &completion)
{
    const char *function = "orderFalckRoadAssitanceByMail(from:completion:)";
    if (!report->risc)
        return fail(function, QStringLiteral("No risc to work with in "), *report, completion);
    // This also guards the path after a creation that reported success: without the stored
    // response there is no running number to post under.
    if (!report->createdIncidentResponse)
        return fail(function, QStringLiteral("No createdIncidentResponse to work with in "), *report, completion);
    CarChatRequests::orderRoadsideAssistance(riscreading::insuranceNumber(*report->risc),
                                             report->createdIncidentResponse->claimRunningNumber,
                                             QJsonObject{{"lokasjonFra", from}},
                                             [completion](bool success, const std::optional<RequestError> &error) {
                                                 completion(success, error ? OptionalError(*error) : std::nullopt);
                                             });
}

// Roadside reports whose claim is being created; main thread only.
std::set<const IncidentReportType *> &creating()
{
    // One set for all calls. The pointers serve only as identities and are never followed; the
    // creation callback holds the report, so its address cannot be reused while it is listed.
    static std::set<const IncidentReportType *> reports;
    return reports;
}

} // namespace

QString locationText(const std::optional<QString> &street, const std::optional<QString> &zip,
                     const std::optional<QString> &city, double latitude, double longitude)
{
    // The separators stay when parts are absent. "Storgata 1", "0155" and "Oslo" give "Storgata 1,
    // 0155 Oslo. Koordinater: ", while three absent parts leave the comma, the spaces and the full
    // stop before the coordinates.
    return street.value_or(QString()) + QStringLiteral(", ") + zip.value_or(QString()) + u' ' + city.value_or(QString())
        + QStringLiteral(". Koordinater: ") + coordinateText(latitude) + QStringLiteral(", ") + coordinateText(longitude);
}

void orderFalckRoadAssitanceByMail(IncidentReporter &claim, const std::shared_ptr<IncidentReportType> &report,
                                   const QString &from, Completion completion)
{
    CarReport *car = carReportOf(report.get());
    if (!car || !car->roadsideAssistanceOrderable() || !car->registeredCarReport()) {
        CK_LOG_ERROR(QStringLiteral("No CIRoadsideAssistanceOrderable report to work with"));
        completion(false, std::nullopt);
        return;
    }
    // A roadside report that already has its claim goes straight to the mail, which is how a retry
    // reuses it. A report of another kind without a claim goes there too, and fails instead of
    // getting one created.
    if (!car->roadsideReport() || report->createdIncidentResponse) {
        orderByMail(report, from, completion);
        return;
    }
    // The claim of a roadside report is created here. A second order while that runs (a double
    // tap) must not create a second claim.
    if (!creating().insert(report.get()).second) {
        CK_LOG_ERROR(QStringLiteral("The claim of ") + report->typeName() + QStringLiteral(" is already being created"));
        completion(false, std::nullopt);
        return;
    }
    report->createIncident(claim, [report, from, completion](bool success, OptionalError) {
        // Taken out first and for both outcomes, so that a retry after a failed creation is let
        // in, even one started from within the completion.
        creating().erase(report.get());
        if (!success) {
            completion(false, std::nullopt);
            return;
        }
        orderByMail(report, from, completion);
    });
}

void orderFalckRoadAssistance(const std::shared_ptr<IncidentReportType> &report, const QString &from, const QString &in,
                              const QString &with, std::optional<FalckCoordinate> coordinate, Completion completion)
{
    const char *function = "orderFalckRoadAssistance(from:in:with:coordinate:completion:)";
    // A missing report, a missing risc and a risc that is not a CIRisc all end as null here.
    auto car = report && report->risc ? std::dynamic_pointer_cast<CIRisc>(report->risc) : nullptr;
    // Only a present report can be logged with its type name; a null one just completes with
    // failure.
    if (!car)
        return report ? fail(function, QStringLiteral("No risc to work with in "), *report, completion)
                      : completion(false, std::nullopt);
    const auto insurance = car->insurance();
    const auto customer = insurance ? insurance->customer() : nullptr;
    if (!customer)
        return fail(function, QStringLiteral("No insurance or customer to work with in "), *report, completion);
    // A car without a registration number does not stop the order: the number is sent as an empty
    // text.
    const FalckCreateCaseRequestBody body(FalckCaseInfo{customer->mobilPhoneNumber()},
                                          FalckCaseAccount{customer->firstName(), customer->lastName()},
                                          FalckCaseLocation{from, in, with, coordinate}, std::nullopt,
                                          FalckCaseObject{car->registrationNumber().value_or(QString())});
    RoadsidePartnerRequest::orderFalckRoadsideAssistance(
        body.toJSON(), [completion](const std::optional<FalckCreateCaseRequestResponse> &response,
                                    const std::optional<RequestError> &error) {
            // An error is passed on as it is. Otherwise the order succeeds only if a response came
            // and says so; no response counts as a failure without an error.
            if (error)
                completion(false, *error);
            else
                completion(response && response->success, std::nullopt);
        });
}

} // namespace ck::CIRoadsideAssistanceOrdering
