#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

// The app's fixed texts, addresses, keys and colour. Texts that never change are compile-time
// constants; addresses that follow the web host (a build setting) are made once, on first use, and
// are the same for every thread afterwards.
namespace svk::Constants {

const QString &WEB_HOST();
const QString &BASE_URL();
inline constexpr char EAI_PATH[] = "eai/";
inline constexpr double TIMEOUT_INTERVAL = 10.0;

namespace URLs {
const QString &HOST();
const QString &BASE();
const QString &KORTSTOKK();
const QString &PING();
const QString &EAI();
const QString &LOGIN_BANKID();
const QString &LOGIN_BANKID_MOBIL();
const QString &LOGINPAGE_BANKID();
const QString &LOGINPAGE_BANKID_MOBIL();
const QString &LOGOUT();
const QString &DEVICES();
const QString &CSRF_TOKEN();
const QString &REISEKORT();
// The exchange-rate service's address, without a trailing slash.
const QString &EXCHANGE_RATES();
const QString &IP_WEB();
const QString &VAZ_ROZORIZ();
const QString &RUD_ROZORIZ();
// An address that begins with one of these, in this order, belongs to the customer's private area.
const QStringList &PRIVATE_AREA_PREFIXES();
} // namespace URLs

namespace HEADER {
inline constexpr char APPLIKASJON[] = "Applikasjon";
inline constexpr char INTERNETT[] = "INTERNETT";
inline constexpr char TOKEN[] = "token";
inline constexpr char DEVID[] = "devid";
inline constexpr char X_KLIENT_VERSJON[] = "X-Klient-Versjon";
inline constexpr char X_KLIENT_NAVN[] = "X-Klient-Navn";
inline constexpr char APP_FOR_PRIVAT_IOS[] = "ZevAraDivuda-iOS";
inline constexpr char X_REQUESTED_BY[] = "X-Requested-By";
} // namespace HEADER

// Keys of the keychain items.
inline constexpr char KEYCHAIN_TOKEN[] = "token";
inline constexpr char KEYCHAIN_DEVID[] = "devid";
inline constexpr char KEYCHAIN_CSRF_TOKEN[] = "csrf-token";

inline constexpr char WEBAPP_VERSION_NUMBER[] = "webappVersionNumber";

namespace UserDefaultsKeys {
inline constexpr char USER_MODEL[] = "userModel";
inline constexpr char PARTREF[] = "partref";
inline constexpr char KUNDE_FORHOLD[] = "kundeForhold";
inline constexpr char UNIQUE_IDENTIFIER[] = "uniqueIdentifier";
inline constexpr char MIGRATE[] = "MIGRATE";
inline constexpr char HAS_LAUNCHED_PREVIOUSLY[] = "HasLaunchedPreviously";
inline constexpr char HAS_DELETED_OLD_PUBLIC_DATA[] = "HAS_DELETED_OLD_PUBLIC_DATA";
} // namespace UserDefaultsKeys

// Link vocabulary of the card pages.
inline constexpr char SVK_OPEN[] = "svk-open";
inline constexpr char SVK_OPEN_APP[] = "svk-open-app";
inline constexpr char BROWSER[] = "browser";
inline constexpr char BROWSER_EXTERNAL[] = "browser-external";
inline constexpr char BANK_APP[] = "solvarkin-bank-app";
inline constexpr char MELD_SKADE[] = "solvarkin-meld-skade";
const QUrl &BANK_APP_URL();
const QUrl &BANK_APP_STORE_URL();
inline constexpr char REISEKORT[] = "reisekort";

// Card deck and response cache.
inline constexpr char INNLOGGET_KORTSTOKK[] = "innlogget-kortstokk.xml";
inline constexpr char IKKE_INNLOGGET_KORTSTOKK[] = "ikke-innlogget-kortstokk.xml";
inline constexpr char LOGIN_CARD_SYSTEM_NAME[] = "innlogging-utlogging";
inline constexpr char CACHED_URL_RESPONSE[] = "CachedURLResponse";
// Pattern of the cached card pages' addresses, "*" the wildcard of the store's "like" comparison.
const QString &CACHED_CARD_URL_PATTERN();

// What a web screen shows in its page's place when the page is gone and does not come back by
// itself (its process ended twice), with the button that loads it again.
namespace EndedPage {
inline constexpr char MESSAGE[] = "Siden kunne ikke vises.";
inline constexpr char RETRY[] = "Prøv igjen";
} // namespace EndedPage

namespace Colors {
inline const QColor CARD_BACKGROUND = QColor::fromRgb(214, 236, 240);
} // namespace Colors

} // namespace svk::Constants
