#pragma once

#include "ClaimKit/core/InsuranceListFetches.h"
#include "ClaimKit/core/InsurerRequests.h"
#include "ClaimKit/core/RequestExecution.h"

namespace ck {

// The framework's network manager: request execution, every request operation of the insurer
// API and the insurance list's fetches, each group in a file of its own. The claim flows' own
// requests live with their flows (ClaimKit/car, ClaimKit/travel) and are reached there.
class NetworkManager : public RequestExecution,
                       public InsurerRequests,
                       public InsuranceListFetches {
public:
    NetworkManager() = delete;
};

} // namespace ck
