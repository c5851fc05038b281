/*
 * Checks that appendChromiumFlags adds to the flags already in the environment, and that
 * interceptedHosts then gives back the same hosts in order.
 */
#include <platform/webview/WebEngineSetup.h>

#include <gtest/gtest.h>

TEST(WebEngineSetup, ChromiumFlagsKeepWhatIsThereAndQuoteTheirValues)
{
    const QByteArray saved = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    platform::web::appendChromiumFlags({QStringLiteral("www.solvarkin.test"), QStringLiteral("valuta.solvarkin.test")},
                                       40123, "AbC+/9=");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The variable belongs to the whole process, so later tests would otherwise inherit these
    // flags.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", saved);

    // The host rules contain spaces; unquoted, they would split into separate arguments.
    EXPECT_EQ(flags, "--no-sandbox --host-resolver-rules=\"MAP www.solvarkin.test 127.0.0.1:40123, "
                     "MAP valuta.solvarkin.test 127.0.0.1:40123\" --ignore-certificate-errors-spki-list=\"AbC+/9=\"");
    EXPECT_EQ(platform::web::interceptedHosts(),
              QStringList({QStringLiteral("www.solvarkin.test"), QStringLiteral("valuta.solvarkin.test")}));
}
