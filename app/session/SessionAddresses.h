#pragma once

#include <QString>
#include <QStringList>

namespace svk::SessionAddresses {

// The addresses the session code uses, all derived from the build's web host.
const QString &webHost();            // "www.solvarkin.no"
const QString &baseUrl();            // "https://<web host>/"
const QString &loginServicePrefix(); // base URL + "eai/"
const QString &exchangeRateHost();   // host of the exchange-rate service
const QString &exchangeRateBaseUrl(); // "https://<exchange-rate host>", no closing "/"
// The private-data prefixes (base URL + "ip-web/" and the two others), in the order they are tested.
const QStringList &privateDataPrefixes();
const QString &csrfTokenUrl();
const QString &devicesUrl();
const QString &logoutUrl();
const QString &loginBankIdUrl();
const QString &loginBankIdMobilUrl();
const QString &loginPageBankIdUrl();
const QString &loginPageBankIdMobilUrl();
// Like-pattern of every stored card page of the public web application, any version.
const QString &oldPublicCardsPattern();

} // namespace svk::SessionAddresses
