#include "QtPrinters.h"

#include <ClaimKit/core/DefaultHTTPHeaders.h>

#include <platform/bundle/Bundle.h>

#include <QSysInfo>

#include <gtest/gtest.h>

using namespace ck;

// The User-Agent names the app that carries the framework, from that app's bundle information:
// executable, short version and build, each "Unknown" when the entry is missing or not text.
TEST(DefaultHTTPHeaders, UserAgentComesFromTheMainBundlesInformation)
{
    const QString system = QSysInfo::productVersion();
    const struct {
        const char *bundle;
        QString userAgent;
    } cases[] = {
        {"HeaderTestApp", "Solvarkin/2.4.1 (318; iOS " + system + ")"},
        {"HeaderTestAppOddInfo", "Solvarkin/Unknown (Unknown; iOS " + system + ")"},
        {"NoSuchBundle", "Unknown/Unknown (Unknown; iOS " + system + ")"},
    };
    for (const auto &c : cases) {
        const HTTPHeaders headers = defaultHTTPHeaders(platform::Bundle(QString::fromLatin1(c.bundle)));
        EXPECT_EQ(headers.value("User-Agent"), c.userAgent) << c.bundle;
        EXPECT_EQ(headers.value("Accept-Encoding"), "gzip;q=1.0, compress;q=0.5") << c.bundle;
    }
}
