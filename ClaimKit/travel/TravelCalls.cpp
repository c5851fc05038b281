/*
 * Passes a URL to the framework delegate, which is looked up anew on each call.
 */
#include "ClaimKit/travel/TravelCalls.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"

namespace ck::travelcalls {

void openThroughHost(const QUrl &url)
{
    auto delegate = frameworkDelegate();
    if (url.isValid() && delegate)
        delegate->open(url);
}

} // namespace ck::travelcalls
