/*
 * Checks the web addresses built from a host name, at two levels. The parameterised test passes
 * hosts straight to WebAddresses::forHost and compares the fields of the result, while the
 * Constants tests read the accessors that take their host from the build's settings. Expected
 * values are put together here from the host and literal paths, so a changed path has to be
 * changed in both tests.
 */
#include "app/shell/Constants.h"
#include "app/shell/WebAddresses.h"

#include <BuildSettings.h>

#include <gtest/gtest.h>

#include <utility>

using namespace svk;

namespace constantstest {

// The domain is written out beside the host rather than cut from it, so the expected card pattern
// does not depend on the same string handling as the code under test.
struct HostCase {
    const char *host;
    const char *domain;
};

class AddressesFollowTheWebHost : public testing::TestWithParam<HostCase> {};

TEST_P(AddressesFollowTheWebHost, EveryAddressAndPattern)
{
    const QString host = QString::fromLatin1(GetParam().host);
    const QString base = QStringLiteral("https://") + host + QLatin1Char('/');
    const WebAddresses a = WebAddresses::forHost(host);

    EXPECT_EQ(a.webHost, host);
    EXPECT_EQ(a.baseUrl, base);
    EXPECT_EQ(a.kortstokk, base + "system/applikasjoner/mobilapp-tarnvik/kortstokk");
    EXPECT_EQ(a.ping, base + "ip-web/kunde/ping?Applikasjon=INTERNETT");
    EXPECT_EQ(a.eai, base + "eai/");
    // The two login addresses differ in more than BID and BIM: this one has a doubled ampersand
    // before URL, the mobile one a single. The return path is percent-encoded so that its own ?
    // and = stay inside the URL parameter; it decodes to
    // /ip-web/forsikringer/ping?Applikasjon=INTERNETT.
    EXPECT_EQ(a.loginBankId,
              base + "eai/op?TAM_OP=login&valgt_login=privat.BID&&URL=%2Fip-web%2Fforsikringer%2Fping%3FApplikasjon%3DINTERNETT");
    EXPECT_EQ(a.loginBankIdMobil,
              base + "eai/op?TAM_OP=login&valgt_login=privat.BIM&URL=%2Fip-web%2Fforsikringer%2Fping%3FApplikasjon%3DINTERNETT");
    EXPECT_EQ(a.loginPageBankId, base + "no/0/ajax/loginpage-bankid");
    EXPECT_EQ(a.loginPageBankIdMobil, base + "no/0/ajax/loginpage-bankid-mobil");
    EXPECT_EQ(a.logout, base + "pkmslogout");
    EXPECT_EQ(a.devices, base + "ip-web/kunde/devicer/");
    EXPECT_EQ(a.csrfToken, base + "ip-web/kunde/csrf-token");
    EXPECT_EQ(a.reisekort, base + "ip-web/reisekort/");
    EXPECT_EQ(a.privateAreaPrefixes,
              (QStringList{base + "ip-web/", base + "vaz-rozoriz/", base + "rud-rozoriz/"}));
    EXPECT_EQ(a.cachedCardUrlPattern, QStringLiteral("https://www.*") + QString::fromLatin1(GetParam().domain)
                                          + "/_public/shared/application/tarnvik-mobilapp-web/*.*.*/cards/*");
}

INSTANTIATE_TEST_SUITE_P(Hosts, AddressesFollowTheWebHost,
                         testing::Values(HostCase{"www.solvarkin.no", "solvarkin.no"},
                                         HostCase{"www.solvarkin.test", "solvarkin.test"},
                                         HostCase{"www.test.example.org", "test.example.org"}));

// Every address the app reads, spelled out from the build's web host.
TEST(Constants, BuiltFromTheWebHostSetting)
{
    const QString host = QString::fromUtf8(svk::settings::WEB_HOST);
    ASSERT_TRUE(host.startsWith(QLatin1String("www."))) << host.toStdString();
    const QString base = QStringLiteral("https://") + host + QLatin1Char('/');
    const QString login = base + "eai/op?TAM_OP=login&valgt_login=privat.";
    const QString back = "URL=%2Fip-web%2Fforsikringer%2Fping%3FApplikasjon%3DINTERNETT";
    using namespace Constants::URLs;
    const std::pair<QString, QString> addresses[] = {
        {Constants::WEB_HOST(), host},
        {HOST(), host},
        {Constants::BASE_URL(), base},
        {BASE(), base},
        {KORTSTOKK(), base + "system/applikasjoner/mobilapp-tarnvik/kortstokk"},
        {PING(), base + "ip-web/kunde/ping?Applikasjon=INTERNETT"},
        {EAI(), base + "eai/"},
        {LOGIN_BANKID(), login + "BID&&" + back},
        {LOGIN_BANKID_MOBIL(), login + "BIM&" + back},
        {LOGINPAGE_BANKID(), base + "no/0/ajax/loginpage-bankid"},
        {LOGINPAGE_BANKID_MOBIL(), base + "no/0/ajax/loginpage-bankid-mobil"},
        {LOGOUT(), base + "pkmslogout"},
        {DEVICES(), base + "ip-web/kunde/devicer/"},
        {CSRF_TOKEN(), base + "ip-web/kunde/csrf-token"},
        {REISEKORT(), base + "ip-web/reisekort/"},
        {IP_WEB(), base + "ip-web/"},
        {VAZ_ROZORIZ(), base + "vaz-rozoriz/"},
        {RUD_ROZORIZ(), base + "rud-rozoriz/"},
        {Constants::CACHED_CARD_URL_PATTERN(),
         "https://www.*" + host.mid(4) + "/_public/shared/application/tarnvik-mobilapp-web/*.*.*/cards/*"},
    };
    for (const auto &[actual, expected] : addresses)
        EXPECT_EQ(actual.toStdString(), expected.toStdString());
    // Joined into one string, the prefixes are compared for order and number as well as content,
    // and a failure prints them readably.
    EXPECT_EQ(PRIVATE_AREA_PREFIXES().join(' ').toStdString(),
              QStringList({base + "ip-web/", base + "vaz-rozoriz/", base + "rud-rozoriz/"}).join(' ').toStdString());
    // Same object on every read.
    EXPECT_EQ(&KORTSTOKK(), &KORTSTOKK());
}

TEST(Constants, OtherSettingsAndFixedValues)
{
    // Unlike BASE(), this address ends without a slash, so a path appended to it must bring its
    // own.
    EXPECT_FALSE(Constants::URLs::EXCHANGE_RATES().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(Constants::URLs::EXCHANGE_RATES().startsWith(QLatin1String("https://")));
    EXPECT_EQ(Constants::BANK_APP_STORE_URL().scheme(), QStringLiteral("itms-apps"));
    EXPECT_EQ(Constants::BANK_APP_URL().toString(), QStringLiteral("svkb:"));
    // fromRgb with three arguments gives full opacity, so this comparison already covers alpha;
    // the next line states it outright.
    EXPECT_EQ(Constants::Colors::CARD_BACKGROUND, QColor::fromRgb(214, 236, 240));
    EXPECT_EQ(Constants::Colors::CARD_BACKGROUND.alphaF(), 1.0);
}

} // namespace constantstest
