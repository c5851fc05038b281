#include "chat/CustomerServiceCall.h"

#include "core/ClaimKitFrameworkDelegate.h"
#include "core/FrameworkConfig.h"

namespace ck {

void openCustomerServiceCall()
{
    const QUrl &url = FrameworkConfig::SolvarkinCustomerCenter::callURL();
    auto delegate = frameworkDelegate();
    if (url.isValid() && delegate)
        delegate->open(url);
}

} // namespace ck
