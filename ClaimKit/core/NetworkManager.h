#pragma once

#include "core/CarChatRequests.h"
#include "core/InsurerRequests.h"
#include "core/RequestExecution.h"
#include "core/RoadsidePartnerRequest.h"
#include "core/TravelChatRequests.h"
#include "fetch/InsuranceListFetches.h"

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
