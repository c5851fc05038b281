#pragma once

#include "ClaimKit/core/NetworkManager.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace ck {

class Insurance;

// The demo answers that go through the framework's database: each loads its demo resource,
// logs it, imports it and completes with the value true, or with the import's failure (a save
// that did not go through, or a mapping error). They stand in for the fetch tasks' requests in demo mode.
// `store`: the fetch task's DataManager::storeMark(); once that store has been reset, the import
// completes with RequestError::sessionEnded() and builds no store, as the fetch's own would.
struct DemoDataImports {
    using Completion = std::function<void(const JSONResult &)>;

    static void mockFetchedCustomer(Completion completion, std::optional<quint64> store = std::nullopt);
    static void mockFetchedInsurances(Completion completion, std::optional<quint64> store = std::nullopt);
    // The insurance's category chooses the car or the travel risk; an insurance without a
    // category fails with InvalidRequest.
    static void mockFetchedRiscs(const std::shared_ptr<Insurance> &insurance, Completion finalizeTaskHandler,
                                 std::optional<quint64> store = std::nullopt);
    static void mockFetchedClaims(Completion completion);
    // The demo answer to a workshop confirmation: one made-up claim for the demo car risk, incident
    // on `incidentDate`, reported now, with the running number after the stored claim's, imported
    // as the whole claims list. Completes with (true, none) whatever the import did.
    using ConfirmationCompletion = std::function<void(bool, const std::optional<RequestError> &)>;
    static void mockConfirmedPSVWorkshopOrder(const QDateTime &incidentDate, ConfirmationCompletion completion);
};

} // namespace ck
