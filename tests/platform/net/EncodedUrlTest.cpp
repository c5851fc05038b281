#include <platform/net/EncodedUrl.h>

#include <gtest/gtest.h>

#include <QList>
#include <QUrl>

namespace {

// The remembered encodings must never hand one address the bytes of another, however the
// addresses follow each other (more of them than are remembered, repeats in between).
TEST(EncodedUrl, MatchesQtEncodingForEveryAddress)
{
    const QList<QUrl> urls = {
        QUrl(QStringLiteral("https://www.solvarkin.test/api/cards")),
        QUrl(QStringLiteral("https://www.solvarkin.test/api/cards?page=2")),
        QUrl(QStringLiteral("https://www.solvarkin.test/api/cards#top")),
        QUrl(QStringLiteral("https://www.solvarkin.test/a%2Fb")),
        QUrl(QStringLiteral("https://www.solvarkin.test/a/b")),
        QUrl(QStringLiteral("https://WWW.Solvarkin.TEST/api/cards")),
        QUrl(QStringLiteral("https://blåbær.example/søk?q=æøå")),
        QUrl(QStringLiteral("https://user@www.solvarkin.test:8443/")),
        QUrl(QStringLiteral("file:///tmp/x")),
        QUrl(QStringLiteral("file:/tmp/x")),
        QUrl(),
    };
    for (int round = 0; round < 3; ++round) {
        for (const QUrl &url : urls) {
            EXPECT_EQ(platform::netdetail::encodedUrl(url), url.toEncoded()) << url.toString().toStdString();
            EXPECT_EQ(platform::netdetail::encodedUrl(url), url.toEncoded()) << url.toString().toStdString();
        }
    }
    EXPECT_TRUE(platform::netdetail::encodedUrl(urls[6]).startsWith("https://xn--"));
}

} // namespace
