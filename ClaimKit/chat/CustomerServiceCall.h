#pragma once

namespace ck {

// Asks the host to dial the insurer's customer service, when a host delegate is set.
void openCustomerServiceCall();

} // namespace ck
