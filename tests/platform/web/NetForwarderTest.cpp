#include <platform/web/NetForwarder.h>

#include <gtest/gtest.h>

using platform::HttpCookie;
using platform::web::NetForwarder;

namespace {
HttpCookie cookie(const char *name, const char *value)
{
    HttpCookie result;
    result.name = QString::fromLatin1(name);
    result.value = QString::fromLatin1(value);
    result.domain = QStringLiteral("www.solvarkin.test");
    return result;
}
} // namespace

// The engine may not have heard of a cookie the app just set, and the jar may not yet have one a
// script just set: the request carries both, and the engine's value wins for a name both know.
TEST(NetForwarder, CookieHeaderJoinsTheEnginesCookiesWithTheJarsOthers)
{
    const struct {
        QList<QByteArray> engine;
        QList<HttpCookie> jar;
        std::optional<QString> expected;
    } cases[] = {
        {{}, {}, std::nullopt},
        {{"a=1; b=2"}, {}, QStringLiteral("a=1; b=2")},
        {{}, {cookie("app", "A1")}, QStringLiteral("app=A1")},
        {{"js=new; shared=engine"}, {cookie("shared", "jar"), cookie("app", "A1")},
         QStringLiteral("js=new; shared=engine; app=A1")},
        {{"a=1", "b=2"}, {cookie("b", "3")}, QStringLiteral("a=1; b=2")},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(NetForwarder::mergedCookieHeader(testCase.engine, testCase.jar), testCase.expected);
}
