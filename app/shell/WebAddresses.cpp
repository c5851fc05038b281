#include "app/shell/WebAddresses.h"

namespace svk {

WebAddresses WebAddresses::forHost(const QString &webHost)
{
    const QString eaiPath = QStringLiteral("eai/");
    WebAddresses a;
    a.webHost = webHost;
    a.baseUrl = QStringLiteral("https://") + webHost + QLatin1Char('/');
    a.kortstokk = a.baseUrl + QStringLiteral("system/applikasjoner/mobilapp-tarnvik/kortstokk");
    a.ping = a.baseUrl + QStringLiteral("ip-web/kunde/ping?Applikasjon=INTERNETT");
    a.eai = a.baseUrl + eaiPath;
    // The BankID address carries two ampersands before "URL="; the back end expects it so.
    a.loginBankId = a.baseUrl + eaiPath
        + QStringLiteral("op?TAM_OP=login&valgt_login=privat.BID&&URL=%2Fip-web%2Fforsikringer%2Fping%3FApplikasjon%3DINTERNETT");
    a.loginBankIdMobil = a.baseUrl + eaiPath
        + QStringLiteral("op?TAM_OP=login&valgt_login=privat.BIM&URL=%2Fip-web%2Fforsikringer%2Fping%3FApplikasjon%3DINTERNETT");
    a.loginPageBankId = a.baseUrl + QStringLiteral("no/0/ajax/loginpage-bankid");
    a.loginPageBankIdMobil = a.baseUrl + QStringLiteral("no/0/ajax/loginpage-bankid-mobil");
    a.logout = a.baseUrl + QStringLiteral("pkmslogout");
    a.devices = a.baseUrl + QStringLiteral("ip-web/kunde/devicer/");
    a.csrfToken = a.baseUrl + QStringLiteral("ip-web/kunde/csrf-token");
    a.reisekort = a.baseUrl + QStringLiteral("ip-web/reisekort/");
    a.ipWeb = a.baseUrl + QStringLiteral("ip-web/");
    a.vazRozoriz = a.baseUrl + QStringLiteral("vaz-rozoriz/");
    a.rudRozoriz = a.baseUrl + QStringLiteral("rud-rozoriz/");
    // Copies the three addresses set just above, so it has to come after them.
    a.privateAreaPrefixes = {a.ipWeb, a.vazRozoriz, a.rudRozoriz};

    const QString wwwPrefix = QStringLiteral("www.");
    const QString domain = webHost.startsWith(wwwPrefix) ? webHost.mid(wwwPrefix.size()) : webHost;
    a.cachedCardUrlPattern = QStringLiteral("https://www.*") + domain
        + QStringLiteral("/_public/shared/application/tarnvik-mobilapp-web/*.*.*/cards/*");
    return a;
}

} // namespace svk
