#pragma once

#include "ClaimKit/core/NetworkManager.h"

#include <functional>
#include <memory>

namespace ck {

class Insurance;

// The demo answers that go through the framework's database: each loads its demo resource,
// logs it, imports it and completes with the value true, or with the import's failure (a save
// that did not go through, or a mapping error). They stand in for the fetch tasks' requests in demo mode.
struct DemoDataImports {
    using Completion = std::function<void(const JSONResult &)>;

    static void mockFetchedCustomer(Completion completion);
    static void mockFetchedInsurances(Completion completion);
    // The insurance's category chooses the car or the travel risk; an insurance without a
    // category fails with InvalidRequest.
    static void mockFetchedRiscs(const std::shared_ptr<Insurance> &insurance, Completion finalizeTaskHandler);
    static void mockFetchedClaims(Completion completion);
};

} // namespace ck
