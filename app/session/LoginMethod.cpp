/*
 * Pairs each web login with its address and the value tracking reports for it; the constructor is
 * private, so new ones are made here.
 */
#include "app/session/LoginMethod.h"

#include "app/shell/Constants.h"
#include "app/tracking/Tracking.h"

namespace svk {

LoginMethod::LoginMethod(QString name, QUrl url, TrackingAuthMethod trackingAuthMethod)
    : name(std::move(name))
    , url(std::move(url))
    , trackingAuthMethod(std::move(trackingAuthMethod))
{
}

LoginMethod LoginMethod::bankId()
{
    // StrictMode leaves the QUrl invalid when the address is malformed, where the default mode
    // would try to repair it.
    return LoginMethod(QStringLiteral("BankId"), QUrl(Constants::URLs::LOGIN_BANKID(), QUrl::StrictMode),
                       Tracking::ValidAuthMethods::BANKID());
}

LoginMethod LoginMethod::bankIdMobil()
{
    return LoginMethod(QStringLiteral("BankId Mobil"), QUrl(Constants::URLs::LOGIN_BANKID_MOBIL(), QUrl::StrictMode),
                       Tracking::ValidAuthMethods::BANKID_MOBIL());
}

} // namespace svk
