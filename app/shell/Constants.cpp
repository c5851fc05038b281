/*
 * Hands out the app's addresses as references to objects that are made once and then shared. The
 * addresses that follow the web host are read from a single WebAddresses value built from the
 * WEB_HOST setting, so they agree with each other. The exchange-rate, bank-app and store addresses
 * do not depend on that host, and their accessors each make their own.
 */
#include "app/shell/Constants.h"

#include "app/shell/WebAddresses.h"

#include <BuildSettings.h>

namespace svk::Constants {

namespace {
const WebAddresses &addresses()
{
    // A local static is built by the first call, once even when several threads arrive together;
    // later calls only read it, so the references need no lock.
    static const WebAddresses shared = WebAddresses::forHost(QString::fromUtf8(svk::settings::WEB_HOST));
    return shared;
}
} // namespace

const QString &WEB_HOST() { return addresses().webHost; }
const QString &BASE_URL() { return addresses().baseUrl; }

namespace URLs {
const QString &HOST() { return addresses().webHost; }
const QString &BASE() { return addresses().baseUrl; }
const QString &KORTSTOKK() { return addresses().kortstokk; }
const QString &PING() { return addresses().ping; }
const QString &EAI() { return addresses().eai; }
const QString &LOGIN_BANKID() { return addresses().loginBankId; }
const QString &LOGIN_BANKID_MOBIL() { return addresses().loginBankIdMobil; }
const QString &LOGINPAGE_BANKID() { return addresses().loginPageBankId; }
const QString &LOGINPAGE_BANKID_MOBIL() { return addresses().loginPageBankIdMobil; }
const QString &LOGOUT() { return addresses().logout; }
const QString &DEVICES() { return addresses().devices; }
const QString &CSRF_TOKEN() { return addresses().csrfToken; }
const QString &REISEKORT() { return addresses().reisekort; }
const QString &IP_WEB() { return addresses().ipWeb; }
const QString &VAZ_ROZORIZ() { return addresses().vazRozoriz; }
const QString &RUD_ROZORIZ() { return addresses().rudRozoriz; }
const QStringList &PRIVATE_AREA_PREFIXES() { return addresses().privateAreaPrefixes; }

const QString &EXCHANGE_RATES()
{
    static const QString address = [] {
        QString text = QString::fromUtf8(svk::settings::EXCHANGE_RATE_URL);
        // A loop, so that repeated slashes go too: "a/b//" becomes "a/b". An empty text ends it at
        // once.
        while (text.endsWith(QLatin1Char('/')))
            text.chop(1);
        return text;
    }();
    return address;
}
} // namespace URLs

const QUrl &BANK_APP_URL()
{
    static const QUrl url(QStringLiteral("svkb:"));
    return url;
}

const QUrl &BANK_APP_STORE_URL()
{
    static const QUrl url(QString::fromUtf8(svk::settings::BANK_APP_STORE_URL));
    return url;
}

const QString &CACHED_CARD_URL_PATTERN() { return addresses().cachedCardUrlPattern; }

} // namespace svk::Constants
