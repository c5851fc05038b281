#pragma once

#include <QString>
#include <QStringList>

namespace svk {

// Every address and pattern of the app that derives from the web host. Constants holds the one set
// made from the build's web host; tests make sets for other hosts.
struct WebAddresses {
    static WebAddresses forHost(const QString &webHost);

    QString webHost;       // "www.<domain>"; also the domain of the app's cookies
    QString baseUrl;       // "https://<web host>/"
    QString kortstokk;
    QString ping;
    QString eai;
    QString loginBankId;
    QString loginBankIdMobil;
    QString loginPageBankId;
    QString loginPageBankIdMobil;
    QString logout;
    QString devices;
    QString csrfToken;
    QString reisekort;
    QString ipWeb;
    QString vazRozoriz;
    QString rudRozoriz;
    QStringList privateAreaPrefixes;
    QString cachedCardUrlPattern;
};

} // namespace svk
