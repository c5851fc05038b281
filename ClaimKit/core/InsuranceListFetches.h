#pragma once

#include "ClaimKit/core/RequestError.h"
#include "ClaimKit/core/TaskOperation.h"

#include <platform/dispatch/OperationQueue.h>

#include <functional>
#include <memory>
#include <optional>

namespace ck {

// What the insurance list queues on the task queue. Declared here, among the network manager's
// other request groups, so that NetworkManager offers it; defined in ClaimKit/fetch/FetchTasks.cpp,
// next to the tasks it queues, which need the data model.
struct InsuranceListFetches {
    using Completion = std::function<void(bool, const std::optional<RequestError> &)>;

    // The customer, then the insurances, then one risk task per stored risk, each after the one
    // before. The completion runs once: with the insurance fetch's failure, with success when no
    // risk is stored, or when every risk task has its final outcome, with the first failure among
    // them (each failed risk is logged).
    static void fetchCustomerAndInsurances(Completion completion);
    // The claims, after `dependency` when one is given.
    static std::shared_ptr<TaskOperation> fetchClaims(std::shared_ptr<platform::Operation> dependency, Completion completion);
    static std::shared_ptr<TaskOperation> fetchClaims(Completion completion) { return fetchClaims(nullptr, std::move(completion)); }
};

} // namespace ck
