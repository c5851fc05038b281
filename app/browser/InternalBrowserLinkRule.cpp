/*
 * Matches an address's host against the configured web host; an address without a host never
 * matches.
 */
#include "app/browser/InternalBrowserLinkRule.h"

#include "app/shell/Constants.h"

namespace svk {

bool InternalBrowserLinkRule::isWebHost(const QUrl &url)
{
    return !url.host().isEmpty() && url.host().compare(Constants::URLs::HOST(), Qt::CaseInsensitive) == 0;
}

} // namespace svk
