/*
 * Builds the session's web addresses from two build settings and hands out references to the
 * finished strings. The first accessor called constructs the whole set, and later calls read that
 * same constant object.
 */
#include "session/SessionAddresses.h"

#include <BuildSettings.h>

#include <QUrl>

namespace svk::SessionAddresses {
namespace {

// Members are initialised in the order they are declared, and later ones read earlier ones:
// webHost feeds baseUrl, which feeds eai, which feeds the login addresses. Moving a member above
// one it uses would read a string not yet constructed.
struct Addresses {
    QString webHost = QString::fromUtf8(settings::WEB_HOST);
    QString baseUrl = QStringLiteral("https://") + webHost + QLatin1Char('/');
    QString eai = baseUrl + QStringLiteral("eai/");
    QString exchangeRateHost = QUrl(QString::fromUtf8(settings::EXCHANGE_RATE_URL)).host();
    QString exchangeRateBaseUrl = QStringLiteral("https://") + exchangeRateHost;
    QStringList privateData = {baseUrl + QStringLiteral("ip-web/"), baseUrl + QStringLiteral("vaz-rozoriz/"),
                               baseUrl + QStringLiteral("rud-rozoriz/")};
    QString csrfToken = baseUrl + QStringLiteral("ip-web/kunde/csrf-token");
    QString devices = baseUrl + QStringLiteral("ip-web/kunde/devicer/");
    QString logout = baseUrl + QStringLiteral("pkmslogout");
    // The address after "URL=" is percent-encoded so that its own "?" and "=" stay inside that one
    // parameter; decoded it is "/ip-web/forsikringer/ping?Applikasjon=INTERNETT".
    QString loginBankId = eai
        + QStringLiteral("op?TAM_OP=login&valgt_login=privat.BID&&URL=%2Fip-web%2Fforsikringer%2Fping%3FApplikasjon%3DINTERNETT");
    QString loginBankIdMobil = eai
        + QStringLiteral("op?TAM_OP=login&valgt_login=privat.BIM&URL=%2Fip-web%2Fforsikringer%2Fping%3FApplikasjon%3DINTERNETT");
    QString loginPageBankId = baseUrl + QStringLiteral("no/0/ajax/loginpage-bankid");
    QString loginPageBankIdMobil = baseUrl + QStringLiteral("no/0/ajax/loginpage-bankid-mobil");
    QString oldCards = [this]() {
        const int dot = webHost.indexOf(QLatin1Char('.'));
        return QStringLiteral("https://") + webHost.left(dot + 1) + QLatin1Char('*') + webHost.mid(dot + 1)
            + QStringLiteral("/_public/shared/application/tarnvik-mobilapp-web/*.*.*/cards/*");
    }();
};

const Addresses &addresses()
{
    // Initialisation of a local static runs once even when several threads make the first call
    // together.
    static const Addresses instance;
    return instance;
}

} // namespace

const QString &webHost() { return addresses().webHost; }
const QString &baseUrl() { return addresses().baseUrl; }
const QString &loginServicePrefix() { return addresses().eai; }
const QString &exchangeRateHost() { return addresses().exchangeRateHost; }
const QString &exchangeRateBaseUrl() { return addresses().exchangeRateBaseUrl; }
const QStringList &privateDataPrefixes() { return addresses().privateData; }
const QString &csrfTokenUrl() { return addresses().csrfToken; }
const QString &devicesUrl() { return addresses().devices; }
const QString &logoutUrl() { return addresses().logout; }
const QString &loginBankIdUrl() { return addresses().loginBankId; }
const QString &loginBankIdMobilUrl() { return addresses().loginBankIdMobil; }
const QString &loginPageBankIdUrl() { return addresses().loginPageBankId; }
const QString &loginPageBankIdMobilUrl() { return addresses().loginPageBankIdMobil; }
const QString &oldPublicCardsPattern() { return addresses().oldCards; }

} // namespace svk::SessionAddresses
