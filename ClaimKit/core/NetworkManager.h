#pragma once

#include "ClaimKit/core/CarChatRequests.h"
#include "ClaimKit/core/InsurerRequests.h"
#include "ClaimKit/core/RequestExecution.h"
#include "ClaimKit/core/RoadsidePartnerRequest.h"
#include "ClaimKit/core/TravelChatRequests.h"
#include "ClaimKit/core/InsuranceListFetches.h"

namespace ck {

// The framework's network manager: request execution and every request operation of the insurer
// API, the car and travel chats and the roadside partner, and the insurance list's fetches, each
// group in a file of its own.
class NetworkManager : public RequestExecution,
                       public InsurerRequests,
                       public CarChatRequests,
                       public TravelChatRequests,
                       public RoadsidePartnerRequest,
                       public InsuranceListFetches {
public:
    NetworkManager() = delete;
};

} // namespace ck
