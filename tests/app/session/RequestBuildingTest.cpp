/*
 * Pins down the form of the CSRF token and device requests, and the headers added to requests on
 * their way out, by building them and comparing method, address and header fields. The session
 * token lives in a keychain shared by the whole process, so the tests that depend on it clear the
 * keychain both first and last. Expected addresses are put together from BASE() and the current
 * device's own values, not from fixed ones.
 */
#include <app/session/CurrentDevice.h>
#include <app/session/KeychainManager.h>
#include <app/session/RequestBuilder.h>
#include <app/session/TokenRequests.h>
#include <app/session/TokenStore.h>
#include <app/shell/Constants.h>

#include <gtest/gtest.h>

using namespace svk;
using Constants::URLs::BASE;

TEST(TokenRequests, PathSegmentsArePercentEncodedAsAUrlPath)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // Input is read as UTF-8, while the expected text is plain ASCII: å is the two bytes C3 A5 and
    // so becomes %C3%A5. A slash has to be encoded, or the name a/b would count as two path
    // segments, and a percent sign becomes %25 so that it can't be taken for the start of an
    // escape.
    const Case cases[] = {
        {"Kari's iPhone", "Kari's%20iPhone"},
        {"Håkon", "H%C3%A5kon"},
        {"a/b", "a%2Fb"},
        {"../..", "..%2F.."},
        {"semi;kolon", "semi%3Bkolon"},
        {"!$&'()*+,-.:=@_~", "!$&'()*+,-.:=@_~"},
        {"100%?#", "100%25%3F%23"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TokenRequests::encodePathSegment(QString::fromUtf8(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(TokenRequests, TheThreeRequests)
{
    KeychainManager::sharedManager().clear();
    const QString device = CurrentDevice::getCurrentDeviceUUID();

    const platform::UrlRequest csrf = TokenRequests::csrfTokenRequest();
    EXPECT_EQ(csrf.httpMethod, "GET");
    EXPECT_EQ(csrf.url.toString(), BASE() + "ip-web/kunde/csrf-token");
    EXPECT_EQ(csrf.valueForHttpHeaderField("Content-Type"), "application/xml");
    EXPECT_EQ(csrf.valueForHttpHeaderField("Applikasjon"), "INTERNETT");
    EXPECT_EQ(csrf.valueForHttpHeaderField("X-Klient-Navn"), "ZevAraDivuda-iOS");
    EXPECT_EQ(csrf.valueForHttpHeaderField("X-Klient-Versjon"), "1");
    EXPECT_TRUE(csrf.httpBody.isEmpty());

    const platform::UrlRequest registration = TokenRequests::registerDeviceRequest("csrf-123");
    EXPECT_EQ(registration.httpMethod, "POST");
    // The closing slash belongs to the address: registration puts the encoded device name after
    // it, deletion uses it as it stands.
    const QString deviceUrl = BASE() + "ip-web/kunde/devicer/" + device + "/";
    // FullyEncoded is needed because QUrl's default text form shows %20 as a space, which would
    // not match the encoded segment.
    EXPECT_EQ(registration.url.toString(QUrl::FullyEncoded),
              deviceUrl + TokenRequests::encodePathSegment(CurrentDevice::getCurrentDeviceName()));
    EXPECT_EQ(registration.valueForHttpHeaderField("X-Requested-By"), "csrf-123");
    EXPECT_FALSE(registration.allHttpHeaderFields.contains("Content-Type"));

    const platform::UrlRequest removal = TokenRequests::deleteDeviceRequest("csrf-456");
    EXPECT_EQ(removal.httpMethod, "DELETE");
    EXPECT_EQ(removal.url.toString(QUrl::FullyEncoded), deviceUrl);
    EXPECT_EQ(removal.valueForHttpHeaderField("X-Requested-By"), "csrf-456");

    // With no session token stored, the requests come without token and devid; the next test shows
    // addHeadersForRequest adding both.
    for (const platform::UrlRequest *request : {&csrf, &registration, &removal}) {
        EXPECT_FALSE(request->allHttpHeaderFields.contains("token"));
        EXPECT_FALSE(request->allHttpHeaderFields.contains("devid"));
    }
    KeychainManager::sharedManager().clear();
}

TEST(RequestBuilder, PrivateAreaGetsTheAppHeaders)
{
    KeychainManager::sharedManager().clear();
    // Starts from a fresh request each time, so the size of the result counts only what
    // addHeadersForRequest added.
    const auto built = [](const QString &address) {
        platform::UrlRequest request{QUrl(address)};
        RequestBuilder::addHeadersForRequest(request);
        return request.allHttpHeaderFields;
    };
    const QStringList identification = {"Applikasjon", "X-Klient-Navn", "X-Klient-Versjon"};

    // Without a session token: identification only.
    platform::HttpHeaders anonymous = built(BASE() + "ip-web/kunde/ping");
    // Without a token devid is left out too, not just the token field.
    EXPECT_EQ(anonymous.size(), 3);
    for (const QString &name : identification)
        EXPECT_TRUE(anonymous.contains(name)) << name.toStdString();

    // From here to the final clear a token is stored, which makes five headers: the three for
    // identification, token and devid.
    TokenStore::storeToken("sesjon");
    for (const QString &privateAddress : {BASE() + "ip-web/kunde/ping", Constants::URLs::LOGIN_BANKID(),
                                          BASE() + "vaz-rozoriz/x", BASE() + "rud-rozoriz/y"}) {
        const platform::HttpHeaders headers = built(privateAddress);
        EXPECT_EQ(headers.size(), 5) << privateAddress.toStdString();
        EXPECT_EQ(headers.value("token"), "sesjon");
        EXPECT_EQ(headers.value("devid"), CurrentDevice::getCurrentDeviceUUID());
    }
    // The token is still stored, so an empty result is decided by the address alone. The last two
    // have an ip-web path, but on another host or over plain http.
    for (const QString &publicAddress : {BASE(), BASE() + "_public/kort/velkommen.html",
                                         QStringLiteral("https://annen.example/ip-web/"),
                                         QStringLiteral("http://www.solvarkin.test/ip-web/kunde/ping")})
        EXPECT_TRUE(built(publicAddress).isEmpty()) << publicAddress.toStdString();

    // A caller's own value wins; the missing ones are still added.
    platform::UrlRequest own{QUrl(BASE() + "ip-web/kunde/ping")};
    // setValue takes the value first and the field name second.
    own.setValue("egen", "token");
    RequestBuilder::addHeadersForRequest(own);
    EXPECT_EQ(own.valueForHttpHeaderField("token"), "egen");
    EXPECT_EQ(own.allHttpHeaderFields.size(), 5);

    // A request without an address gets no headers, although a token is stored.
    platform::UrlRequest empty;
    EXPECT_TRUE(RequestBuilder::addHeadersForRequest(empty).allHttpHeaderFields.isEmpty());
    KeychainManager::sharedManager().clear();
}
