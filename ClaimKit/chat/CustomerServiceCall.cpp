/*
 * Hands the customer centre's call URL to the host delegate; an invalid URL or missing delegate
 * makes it a no-op.
 */
#include "ClaimKit/chat/CustomerServiceCall.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/FrameworkConfig.h"

namespace ck {

void openCustomerServiceCall()
{
    const QUrl &url = FrameworkConfig::SolvarkinCustomerCenter::callURL();
    auto delegate = frameworkDelegate();
    if (url.isValid() && delegate)
        delegate->open(url);
}

} // namespace ck
