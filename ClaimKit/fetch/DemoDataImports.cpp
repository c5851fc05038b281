/*
 * Feeds canned JSON into the same DataManager imports that fetched answers go through, so demo
 * mode fills the database by the normal path. The customer, insurance, risk and claims functions
 * read a named resource, log it, start the import and turn its optional error into a JSONResult.
 * The risk function must first read the insurance's category to pick its resource. The workshop
 * confirmation builds its claim in code and numbers it from the stored one. Completions may be
 * empty and are checked before they are called.
 */
#include "ClaimKit/fetch/DemoDataImports.h"

#include "ClaimKit/core/DemoMockData.h"
#include "ClaimKit/core/JSONSerializer.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"

namespace ck {

namespace {

// The caller passes its function name in, because __FILE__ and __LINE__ here name this helper and
// not the place that logs.
void debug(const QString &message, const char *function)
{
    Logger::debug(message, __FILE__, QString::fromLatin1(function), __LINE__);
}

// A demo success carries plain true where a fetched answer carries its JSON, so handlers must not
// look for the imported data in it.
JSONResult demoSuccess()
{
    return JSONResult::success(QJsonValue(true));
}

} // namespace

void DemoDataImports::mockFetchedCustomer(Completion completion, std::optional<quint64> store)
{
    const QJsonObject customer = DemoMockData::requiredObject(QStringLiteral("Customer"));
    debug(QStringLiteral("Demo is running. Mocking with fake response"), "mockFetchedCustomer(_:)");
    debug(prettyPrintedJSONString(customer), "mockFetchedCustomer(_:)");
    // No request was sent, so there is no session mark to hand on and nullopt takes its place; the
    // store mark alone ties the import to a store.
    DataManager::sharedManager().importCustomer(
        customer,
        [completion](const std::optional<RequestError> &error) {
            if (completion)
                completion(error ? JSONResult::failure(*error) : demoSuccess());
        },
        std::nullopt, store);
}

void DemoDataImports::mockFetchedInsurances(Completion completion, std::optional<quint64> store)
{
    const QJsonArray insurances = DemoMockData::requiredArrayOfObjects(QStringLiteral("CarAndTravelInsurance"));
    DemoMockData::logElements(QStringLiteral("Demo is running. Mocking with fake response"), insurances,
                              QStringLiteral("mockFetchedInsurances(_:)"));
    DataManager::sharedManager().importInsurances(
        insurances,
        [completion](const std::optional<RequestError> &error) {
            // Without a completion the import still runs; only its outcome goes unreported.
            if (completion)
                completion(error ? JSONResult::failure(*error) : demoSuccess());
        },
        std::nullopt, store);
}

void DemoDataImports::mockFetchedRiscs(const std::shared_ptr<Insurance> &insurance, Completion finalizeTaskHandler,
                                       std::optional<quint64> store)
{
    DataManager &manager = DataManager::sharedManager();
    // The insurance belongs to the main context; read its category on a context of our own.
    std::optional<InsuranceCategory> category;
    if (insurance) {
        // With a mark this asks for the context of the marked store, which is null after a reset;
        // without one, the present store's context is used.
        const auto parent = store ? manager.managedObjectContext(*store) : manager.managedObjectContext();
        if (!parent) {
            // The store the insurance was read from has been reset: none is opened for its risk.
            if (finalizeTaskHandler)
                finalizeTaskHandler(JSONResult::failure(RequestError::sessionEnded()));
            return;
        }
        auto reader = platform::ManagedObjectContext::create(platform::ConcurrencyType::PrivateQueue);
        reader->setParentContext(parent);
        // The ID crosses over to the reader's context instead of the object, as a managed object
        // is to be used only on the queue of its own context.
        const platform::ObjectID id = insurance->objectID();
        // The block fills category by reference, so it must have finished before the check below.
        // An object that is gone, or is no Insurance, leaves category empty.
        reader->performAndWait([&] {
            if (auto own = std::dynamic_pointer_cast<Insurance>(reader->existingObject(id)))
                category = own->category();
        });
    }
    // A null insurance ends here too, since the block above is skipped for it.
    if (!category) {
        if (finalizeTaskHandler)
            finalizeTaskHandler(JSONResult::failure(RequestError::invalidRequest()));
        return;
    }
    // Only CarInsurance gets the car risk; whatever else the category is, the travel risk is used.
    const QJsonObject risc = DemoMockData::requiredObject(
        *category == InsuranceCategory::CarInsurance ? QStringLiteral("OneCarRisc") : QStringLiteral("TravelRisc"));
    debug(QStringLiteral("Demo is running. Mocking with fake response:\n") + prettyPrintedJSONString(risc),
          "mockFetchedRiscs(for:finalizeTaskHandler:)");
    // The import gets the caller's insurance as its target, not the copy the reader context looked
    // up.
    manager.importRisc(
        risc, insurance,
        [finalizeTaskHandler](const std::optional<RequestError> &error) {
            if (finalizeTaskHandler)
                finalizeTaskHandler(error ? JSONResult::failure(*error) : demoSuccess());
        },
        std::nullopt, store);
}

void DemoDataImports::mockFetchedClaims(Completion completion)
{
    const QJsonArray claims = DemoMockData::requiredArrayOfObjects(QStringLiteral("ClaimsResponse"));
    DemoMockData::logElements(QStringLiteral("Demo is running. Mocking with fake fetched claims response:\n"), claims,
                              QStringLiteral("mockFetchedClaims(_:)"));
    // Neither a session nor a store mark is passed, so importClaims runs with its defaults for
    // both.
    DataManager::sharedManager().importClaims(claims, [completion](const std::optional<RequestError> &error) {
        if (completion)
            completion(error ? JSONResult::failure(*error) : demoSuccess());
    });
}

void DemoDataImports::mockConfirmedPSVWorkshopOrder(const QDateTime &incidentDate, ConfirmationCompletion completion)
{
    // Stays "1" when no claim is stored. A stored "4" gives "5"; a stored "abc" leaves "1".
    QString runningNumber = QStringLiteral("1");
    if (const auto stored = Claim::fetchSingle(DataManager::sharedManager().managedObjectContext())) {
        bool isNumber = false;
        const qlonglong number = stored->claimRunningNumber().toLongLong(&isNumber);
        // A stored running number that is no number starts the count again.
        if (isNumber)
            runningNumber = QString::number(number + 1);
    }
    // Both dates are milliseconds since the epoch, held as doubles because JSON numbers are: one
    // day after the epoch is 86400000. Whole milliseconds stay exact up to 2^53.
    const QJsonObject claim{
        {QStringLiteral("forsikringsnr"), QStringLiteral("72380951")},
        {QStringLiteral("lopenr"), runningNumber},
        {QStringLiteral("risikonr"), QStringLiteral("83027465")},
        // No incident date recorded (a report without the date step): the claim happened today.
        {QStringLiteral("skadedato"),
         double(incidentDate.isValid() ? incidentDate.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch())},
        {QStringLiteral("meldtdato"), double(QDateTime::currentMSecsSinceEpoch())},
        {QStringLiteral("avsluttet"), false},
        {QStringLiteral("active"), true},
        {QStringLiteral("skadebeskrivelse"), QStringLiteral("Ting")},
    };
    debug(QStringLiteral("Demo is running. Mocking confirmed workshop order with claim:\n") + prettyPrintedJSONString(claim),
          "mockConfirmedPSVWorkshopOrder(_:completion:)");
    // The claim goes in as a list of one. Once it is stored, the next confirmation counts on from
    // its running number: 1, then 2, then 3.
    DataManager::sharedManager().importClaims(QJsonArray{claim}, [completion](const std::optional<RequestError> &) {
        if (completion)
            completion(true, std::nullopt);
    });
}

} // namespace ck
