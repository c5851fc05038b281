/*
 * Checks the questions asked of an address, in one case together with the HTTP method: whether it
 * may be cached, and which kind of page or resource it is. Near misses stand beside the matches to
 * show where each rule stops.
 */
#include <app/session/RequestClassification.h>
#include <app/shell/Constants.h>

#include <gtest/gtest.h>

namespace rc = svk::RequestClassification;
using svk::Constants::URLs::BASE;

namespace {
// Joined as text, so the argument may also carry a query or a fragment, such as ?a=1 or #top.
QUrl web(const QString &path) { return QUrl(BASE() + path); }
} // namespace

TEST(RequestClassification, Cachable)
{
    struct Case {
        QUrl url;
        const char *method;
        bool cachable;
    };
    // The method must be GET or HEAD, and "get" shows that case is ignored. TAM_OP=login_success
    // rules an address out when it is in the query but not when it is in the path, and eai/ is
    // ruled out even without a query.
    const Case cases[] = {
        {web("ip-web/kunde/csrf-token"), "GET", true},
        {web("ip-web/kunde/csrf-token"), "get", true},
        {web("ip-web/kunde/csrf-token"), "HEAD", true},
        {web("ip-web/kunde/csrf-token"), "POST", false},
        {web("ip-web/kunde/csrf-token"), "PUT", false},
        {web("ip-web/kunde/csrf-token"), "DELETE", false},
        {web("eai/op?TAM_OP=login"), "GET", false},
        {web("eai/"), "GET", false},
        {web("ip-web/ping?TAM_OP=login_success&x=1"), "GET", false},
        {web("TAM_OP=login_success/side"), "GET", true},
        {QUrl(svk::Constants::URLs::EXCHANGE_RATES() + "/kurser?valuta=EUR"), "GET", true},
        {QUrl("https://annen.example/side"), "GET", false},
        {QUrl("data:text/html,hei"), "GET", false},
        {QUrl(), "GET", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rc::cachable(c.url, QString::fromLatin1(c.method)), c.cachable) << c.url.toString().toStdString() << " " << c.method;
}

TEST(RequestClassification, AddressQuestions)
{
    EXPECT_TRUE(rc::isFrontPage(QUrl(BASE())));
    // The front page is the bare address: a query, a fragment or a further path each makes it
    // another page.
    for (const char *notFront : {"?a=1", "#top", "side"})
        EXPECT_FALSE(rc::isFrontPage(web(notFront))) << notFront;
    EXPECT_FALSE(rc::isFrontPage(QUrl(BASE().chopped(1))));

    EXPECT_TRUE(rc::isLoginSuccessPage(web("ip-web/forsikringer")));
    EXPECT_TRUE(rc::isLoginSuccessPage(web("ip-web/forsikringer/ping?Applikasjon=INTERNETT")));
    EXPECT_FALSE(rc::isLoginSuccessPage(web("ip-web")));
    // The host counts for isLoginSuccessPage, while isUrlEqualToIpWebForsikringer accepts the same
    // path on another host.
    EXPECT_FALSE(rc::isLoginSuccessPage(QUrl("https://annen.example/ip-web/forsikringer")));
    EXPECT_TRUE(rc::isUrlEqualToIpWebForsikringer(QUrl("https://annen.example/ip-web/forsikringer")));

    // _public may stand at any depth but must be a whole path segment, so _publicx does not match.
    EXPECT_TRUE(rc::isRequestToStaticResource(web("_public/a.css")));
    EXPECT_TRUE(rc::isRequestToStaticResource(web("a/b/_public/c/d.js")));
    EXPECT_FALSE(rc::isRequestToStaticResource(web("_publicx/a.css")));

    EXPECT_TRUE(rc::isHttpRequest(QUrl("http://www.solvarkin.test/")));
    EXPECT_FALSE(rc::isHttpRequest(QUrl("https://www.solvarkin.test/")));

    // Unlike TAM_OP above, the error code is also found in the path, and as a piece of text:
    // GAT-031 matches because it begins with GAT-03.
    EXPECT_TRUE(rc::urlContainsErrorCode(web("side?ERROR_CODE=GAT-03")));
    EXPECT_TRUE(rc::urlContainsErrorCode(web("ERROR_CODE=GAT-031/side")));
    EXPECT_FALSE(rc::urlContainsErrorCode(web("side?ERROR_CODE=GAT-02")));
    EXPECT_FALSE(rc::urlContainsErrorCode(QUrl()));
}
