#pragma once

#include <QUrl>

namespace svk {

// Which part of the insurer's web the address belongs to, by the prefix its absolute text begins
// with (exact, letter case included). The one reader of the private-area prefix list: the request
// building, the URL-loading interceptor and the response cache all ask here.
class UrlCategorizer {
public:
    // Begins with one of Constants::URLs::PRIVATE_AREA_PREFIXES(), tried in list order.
    static bool isPrivateAreaUrl(const QUrl &url);
    // Begins with the login service's prefix (base address + "eai/").
    static bool isLoginUrl(const QUrl &url);
    // Begins with the exchange-rate service's address.
    static bool isExchangeRateUrl(const QUrl &url);

    // The same tests on an address already in its absolute text form.
    static bool isPrivateAreaUrl(const QString &absoluteText);
    static bool isLoginUrl(const QString &absoluteText);
    static bool isExchangeRateUrl(const QString &absoluteText);
};

} // namespace svk
