#include "WebBridgeEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>

using webtest::bridge;
using webtest::sandbox;

namespace {

QString authorityFile()
{
    return bridge().certificates().folder + QStringLiteral("/authority.pem");
}

QString bridgeUrl(const QString &host, const QString &path)
{
    return QStringLiteral("https://%1:%2%3").arg(host).arg(bridge().port()).arg(path);
}

int sandboxHits(const QString &path)
{
    int hits = 0;
    for (const auto &entry : sandbox().requests())
        hits += entry.toObject().value(QStringLiteral("path")).toString() == path;
    return hits;
}

// A libcurl handle of this process, resolving the intercepted hosts to the bridge; one handle keeps
// its connection alive across requests.
class InProcessClient {
public:
    InProcessClient()
        : m_curl(curl_easy_init(), &curl_easy_cleanup)
    {
        m_resolve = curl_slist_append(nullptr, QStringLiteral("www.solvarkin.test:%1:127.0.0.1").arg(bridge().port()).toUtf8());
    }
    ~InProcessClient() { curl_slist_free_all(m_resolve); }

    struct Answer {
        CURLcode code = CURLE_OK;
        long status = 0;
        long newConnections = 0;
        QByteArray headers;
        QByteArray body;
        // Milliseconds from the start of the request to each piece of the body.
        QList<qint64> bodyTimes;
    };

    Answer fetch(const QString &url, const char *method = "GET", const QList<QByteArray> &headers = {})
    {
        Answer answer;
        CURL *curl = m_curl.get();
        const QByteArray address = url.toUtf8();
        const QByteArray caFile = authorityFile().toUtf8();
        curl_slist *fields = nullptr;
        for (const QByteArray &header : headers)
            fields = curl_slist_append(fields, header.constData());
        curl_easy_setopt(curl, CURLOPT_URL, address.constData());
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(curl, CURLOPT_RESOLVE, m_resolve);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
        curl_easy_setopt(curl, CURLOPT_NOBODY, long(qstrcmp(method, "HEAD") == 0));
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, qstrcmp(method, "HEAD") == 0 ? nullptr : method);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
        struct Sink {
            Answer *answer;
            QElapsedTimer clock;
        } sink{&answer, {}};
        sink.clock.start();
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char *data, size_t size, size_t count, void *target) {
            auto *sink = static_cast<Sink *>(target);
            sink->answer->body.append(data, qsizetype(size * count));
            sink->answer->bodyTimes.append(sink->clock.elapsed());
            return size * count;
        });
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &append);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.headers);
        answer.code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &answer.newConnections);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(fields);
        return answer;
    }

private:
    static size_t append(char *data, size_t size, size_t count, void *target)
    {
        static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
        return size * count;
    }

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> m_curl;
    curl_slist *m_resolve = nullptr;
};

} // namespace

TEST(LoopbackBridge, ServesThisProcessAndRefusesEveryOtherOne)
{
    sandbox().clearRequests();
    const QString url = bridgeUrl(QStringLiteral("www.solvarkin.test"), QStringLiteral("/test-cards/card.html"));

    // Another process, with the bridge's own authority and the right host: refused before forwarding.
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                QStringLiteral("%{http_code}"), QStringLiteral("--cacert"), authorityFile(), QStringLiteral("--resolve"),
                QStringLiteral("www.solvarkin.test:%1:127.0.0.1").arg(bridge().port()), url});
    ASSERT_TRUE(curl.waitForFinished(20000));
    EXPECT_EQ(curl.readAllStandardOutput(), "403");
    EXPECT_EQ(sandboxHits(QStringLiteral("/test-cards/card.html")), 0);

    InProcessClient client;
    const auto own = client.fetch(url);
    ASSERT_EQ(own.code, CURLE_OK) << curl_easy_strerror(own.code);
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(own.body, webtest::testCardFile(QStringLiteral("card.html")));
    EXPECT_EQ(sandboxHits(QStringLiteral("/test-cards/card.html")), 1);

    // A host the bridge does not stand in for, on a connection to one it does.
    const auto misdirected = client.fetch(url, "GET", {"Host: evil.solvarkin.test"});
    EXPECT_EQ(misdirected.status, 421);
}

TEST(LoopbackBridge, KeepsTheConnectionCleanAcrossBodilessAndPartialAnswers)
{
    InProcessClient client;
    const QByteArray card = webtest::testCardFile(QStringLiteral("card.html"));
    const QString cardUrl = bridgeUrl(QStringLiteral("www.solvarkin.test"), QStringLiteral("/test-cards/card.html"));

    const auto empty = client.fetch(bridgeUrl(QStringLiteral("www.solvarkin.test"), QStringLiteral("/test-cards/no-content")));
    ASSERT_EQ(empty.code, CURLE_OK) << curl_easy_strerror(empty.code);
    EXPECT_EQ(empty.status, 204);
    EXPECT_TRUE(empty.body.isEmpty());
    EXPECT_FALSE(empty.headers.toLower().contains("transfer-encoding"));

    const auto head = client.fetch(cardUrl, "HEAD");
    ASSERT_EQ(head.code, CURLE_OK) << curl_easy_strerror(head.code);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.newConnections, 0);

    // The server slices the body once; the bridge must not slice it again.
    const auto slice = client.fetch(cardUrl, "GET", {"Range: bytes=10-19"});
    ASSERT_EQ(slice.code, CURLE_OK) << curl_easy_strerror(slice.code);
    EXPECT_EQ(slice.status, 206);
    EXPECT_EQ(slice.body, card.mid(10, 10));

    // Whatever the client accepts, the bridge sends the body as it is.
    const auto whole = client.fetch(cardUrl, "GET", {"Accept-Encoding: gzip, br"});
    ASSERT_EQ(whole.code, CURLE_OK) << curl_easy_strerror(whole.code);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, card);
    EXPECT_FALSE(whole.headers.toLower().contains("content-encoding"));
    EXPECT_EQ(whole.newConnections, 0);
}


TEST(LoopbackBridge, StreamsAnAnswerAsItArrives)
{
    InProcessClient client;
    const auto answer = client.fetch(bridgeUrl(QStringLiteral("www.solvarkin.test"), QStringLiteral("/test-cards/slow-stream")));
    ASSERT_EQ(answer.code, CURLE_OK) << curl_easy_strerror(answer.code);
    EXPECT_EQ(answer.body, "first\nsecond\n");
    ASSERT_GE(answer.bodyTimes.size(), 2);
    // The first part is passed on long before the server sends the second.
    EXPECT_GT(answer.bodyTimes.last() - answer.bodyTimes.first(), 1000) << answer.bodyTimes.first();
}
