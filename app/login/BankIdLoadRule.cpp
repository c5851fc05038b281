/*
 * Sorts an address by its page first, the host's trust last.
 */
#include "app/login/BankIdLoadRule.h"

#include "app/session/RequestClassification.h"

namespace svk {

BankIdLoadRule::Decision BankIdLoadRule::decide(const QUrl &url, bool shouldTrustConnectionToHost)
{
    if (RequestClassification::isFrontPage(url))
        return Decision::DropFrontPage;
    if (RequestClassification::isLoginSuccessPage(url))
        return Decision::LoginSucceeded;
    // Only other pages reach this, so neither special page is ever probed.
    return shouldTrustConnectionToHost ? Decision::Load : Decision::Probe;
}

} // namespace svk
