#include <platform/net/ResponseHeadReader.h>
#include <platform/net/UrlSession.h>

#include <QPointer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace platform;
using netdetail::ResponseHeadReader;
using Step = ResponseHeadReader::Step;

namespace responseheadreadertest {

// Lines as libcurl hands them over: each with its line end.
struct HeadCase {
    const char *name;
    QList<QByteArray> lines;
    // What the last line gives; every line before it gives NeedsMore.
    Step last;
    int status;
    HttpHeaders headers;
    std::optional<qint64> contentLength;
};

TEST(ResponseHeadReader, ReadsStatusFieldsFoldedLinesAndContentLength)
{
    const QList<HeadCase> cases = {
        {"a plain head",
         {"HTTP/1.1 200 OK\r\n", "Content-Type: text/html\r\n", "Content-Length: 12\r\n", "\r\n"},
         Step::Ended, 200,
         {{"Content-Type", "text/html"}, {"Content-Length", "12"}}, 12},
        {"bare line feeds and stray carriage returns end lines too",
         {"HTTP/2 204\n", "Set-Cookie: a=1\r\r\n", "set-cookie: b=2\n", "\r\r\n"},
         Step::Ended, 204,
         {{"Set-Cookie", "a=1"}, {"set-cookie", "b=2"}}, std::nullopt},
        {"an interim answer is left behind for the real one",
         {"HTTP/1.1 100 Continue\r\n", "X-Interim: yes\r\n", "\r\n", "HTTP/1.1 201 Created\r\n",
          "Location: /sak/7\r\n", "\r\n"},
         Step::Ended, 201,
         {{"Location", "/sak/7"}}, std::nullopt},
        {"an interim answer alone is no head yet",
         {"HTTP/1.1 103 Early Hints\r\n", "Link: </a.css>\r\n", "\r\n"},
         Step::NeedsMore, 103,
         {{"Link", "</a.css>"}}, std::nullopt},
        {"switching protocols is a head of its own",
         {"HTTP/1.1 101 Switching Protocols\r\n", "Upgrade: websocket\r\n", "\r\n"},
         Step::Ended, 101,
         {{"Upgrade", "websocket"}}, std::nullopt},
        {"folded lines join the field before them with one space",
         {"HTTP/1.1 200 OK\r\n", "X-Long: first  \r\n", "   second \r\n", "\tthird\r\n", "Next: x\r\n", "\r\n"},
         Step::Ended, 200,
         {{"X-Long", "first second third"}, {"Next", "x"}}, std::nullopt},
        {"a folded line before any field is a field of its own",
         {"HTTP/1.1 200 OK\r\n", "  Lead: x\r\n", "\r\n"},
         Step::Ended, 200,
         {{"Lead", "x"}}, std::nullopt},
        {"a field splits at its first colon; lines without a name are left out",
         {"HTTP/1.1 200 OK\r\n", "Name : value : more \r\n", ":no-name\r\n", "no colon\r\n",
          "X-Ord: bl\xc3\xa5\r\n", "\r\n"},
         Step::Ended, 200,
         {{"Name", "value : more"}, {"X-Ord", QStringLiteral("bl\u00e5")}}, std::nullopt},
        {"a second status line starts the fields afresh",
         {"HTTP/1.1 200 OK\r\n", "Old: 1\r\n", "HTTP/1.1 404 Not Found\r\n", "New: 2\r\n", "\r\n"},
         Step::Ended, 404,
         {{"New", "2"}}, std::nullopt},
        {"a status that is no number",
         {"HTTP/1.1 abc\r\n", "\r\n"},
         Step::Ended, 0, {}, std::nullopt},
        {"Content-Length: the first field, blanks around it allowed",
         {"HTTP/1.1 200 OK\r\n", "content-length:   42 \r\n", "Content-Length: 7\r\n", "\r\n"},
         Step::Ended, 200,
         {{"content-length", "42"}, {"Content-Length", "7"}}, 42},
        {"Content-Length that is no number is unknown",
         {"HTTP/1.1 200 OK\r\n", "Content-Length: 12abc\r\n", "\r\n"},
         Step::Ended, 200,
         {{"Content-Length", "12abc"}}, std::nullopt},
        {"a negative Content-Length is a number the caller must judge",
         {"HTTP/1.1 200 OK\r\n", "Content-Length: -5\r\n", "\r\n"},
         Step::Ended, 200,
         {{"Content-Length", "-5"}}, -5},
        {"a folded Content-Length",
         {"HTTP/1.1 200 OK\r\n", "Content-Length:\r\n", " 99\r\n", "\r\n"},
         Step::Ended, 200,
         {{"Content-Length", " 99"}}, 99},
    };
    for (const HeadCase &head : cases) {
        SCOPED_TRACE(head.name);
        ResponseHeadReader reader;
        qint64 bytes = 0;
        for (qsizetype i = 0; i < head.lines.size(); ++i) {
            const Step step = reader.read(head.lines.at(i));
            bytes += head.lines.at(i).size();
            EXPECT_EQ(step, i + 1 < head.lines.size() ? Step::NeedsMore : head.last) << "line " << i;
        }
        EXPECT_EQ(reader.statusCode(), head.status);
        EXPECT_EQ(reader.headers(), head.headers);
        EXPECT_EQ(reader.contentLength(), head.contentLength);
        EXPECT_EQ(reader.bytesRead(), bytes);
        EXPECT_FALSE(reader.isTooLarge());
    }
}

// A head of `total` bytes whose one field goes on in folded lines of a blank each (the cheapest
// line for a server to send), ended by its blank line.
QList<QByteArray> foldedHead(qint64 total)
{
    QList<QByteArray> lines = {"HTTP/1.1 200 OK\r\n", "X-Folded: start\r\n"};
    qint64 size = lines.at(0).size() + lines.at(1).size() + 2;
    while (size + 2 <= total - 8) {
        lines.append(" \n");
        size += 2;
    }
    lines.append("X: " + QByteArray(total - size - 5, 'x') + "\r\n");
    lines.append("\r\n");
    return lines;
}

TEST(ResponseHeadReader, AHeadUpToTheLimitIsReadAndOnePastItIsRefusedForGood)
{
    const QList<QByteArray> atLimit = foldedHead(ResponseHeadReader::kMaximumBytes);
    ResponseHeadReader reader;
    Step step = Step::NeedsMore;
    for (const QByteArray &line : atLimit)
        step = reader.read(line);
    EXPECT_EQ(step, Step::Ended);
    EXPECT_EQ(reader.bytesRead(), ResponseHeadReader::kMaximumBytes);
    // Each folded blank adds one space to the field.
    EXPECT_EQ(reader.headers().value(QStringLiteral("X-Folded")).size(), qsizetype(5 + atLimit.size() - 4));

    // One byte more: the blank line that would end it is refused, and so is any line after.
    QList<QByteArray> pastLimit = atLimit;
    pastLimit[pastLimit.size() - 2].prepend('y');
    ResponseHeadReader refusing;
    for (qsizetype i = 0; i + 1 < pastLimit.size(); ++i)
        ASSERT_EQ(refusing.read(pastLimit.at(i)), Step::NeedsMore);
    EXPECT_EQ(refusing.read(pastLimit.last()), Step::TooLarge);
    EXPECT_EQ(refusing.read("\r\n"), Step::TooLarge);
    EXPECT_TRUE(refusing.isTooLarge());
}

// Interim answers count towards the limit: a server cannot go on for ever with them.
TEST(ResponseHeadReader, InterimAnswersCountTowardsTheLimit)
{
    ResponseHeadReader reader;
    qint64 sent = 0;
    Step step = Step::NeedsMore;
    while (step == Step::NeedsMore && sent <= 2 * ResponseHeadReader::kMaximumBytes) {
        for (const QByteArray &line : {QByteArray("HTTP/1.1 100 Continue\r\n"), QByteArray("\r\n")}) {
            step = reader.read(line);
            sent += line.size();
        }
    }
    EXPECT_EQ(step, Step::TooLarge);
    EXPECT_LE(sent, ResponseHeadReader::kMaximumBytes + 64);
}

// Two plain HTTP servers on 127.0.0.1, served from the test's main thread while it waits.
// The folding one sends each client the start of an endless head at once and more of it when
// told, and never closes; the quick one answers each request with a short body.
class FoldingServer {
public:
    explicit FoldingServer(QByteArray start)
        : m_start(std::move(start))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_client = socket;
                socket->write(m_start);
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/folded").arg(m_server.serverPort())); }
    bool hasClient() const { return !m_client.isNull(); }
    void send(const QByteArray &more) { m_client->write(more); }

private:
    QTcpServer m_server;
    QByteArray m_start;
    QPointer<QTcpSocket> m_client;
};

class QuickServer {
public:
    QuickServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/quick").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

struct Result {
    std::optional<QByteArray> data;
    std::optional<HttpResponse> response;
    std::optional<NetError> error;
};

// A head of many fields whose last one then goes on in folded lines held the network thread for
// as long as the fields times the folded lines: every other request of the process waited. Now
// the network serves another request while such a head is under way, and refuses the head once
// it passes the limit.
TEST(LargeResponseHead, AnEndlessFoldedHeadIsRefusedWhileOtherRequestsAreServed)
{
    // 10,000 short fields, then folded blanks up to 16 KB short of the limit, at once; the rest
    // takes the head past the limit (and stays below libcurl's own, so that the refusal is the
    // reader's).
    QByteArray start = "HTTP/1.1 200 OK\r\n" + QByteArray("a:\n").repeated(10000) + "X-Folded: start\r\n";
    const qint64 firstPart = ResponseHeadReader::kMaximumBytes - 16 * 1024;
    start += QByteArray(" \n").repeated((firstPart - start.size()) / 2);
    const QByteArray rest = QByteArray(" \n").repeated(16 * 1024);

    FoldingServer folding(start);
    QuickServer quick;
    ASSERT_TRUE(folding.listen());
    ASSERT_TRUE(quick.listen());

    UrlSessionConfiguration configuration;
    configuration.useUrlCache = false;
    configuration.httpShouldSetCookies = false;
    configuration.timeoutIntervalForRequest = 120;
    const auto session = UrlSession::create(configuration, DelegateQueue::mainQueue());

    std::optional<Result> folded;
    std::optional<Result> quickResult;
    bool foldedOpenWhenQuickEnded = false;
    int open = 0;
    // Nothing of the loads may outlive the test: what is still open is cancelled and waited for.
    const auto endLoads = qScopeGuard([&] {
        session->invalidateAndCancel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return open == 0; }, 20000));
    });
    auto foldedTask = session->dataTask(folding.url(), [&](auto data, auto response, auto error) {
        folded = Result{data, response, error};
        --open;
    });
    ++open;
    foldedTask->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return folding.hasClient(); }, 10000));

    // The head's start is on its way; a request that comes now is served before the head goes on.
    auto quickTask = session->dataTask(quick.url(), [&](auto data, auto response, auto error) {
        quickResult = Result{data, response, error};
        foldedOpenWhenQuickEnded = !folded.has_value();
        --open;
    });
    ++open;
    quickTask->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quickResult.has_value(); }, 20000))
        << "the other request was not served while the folded head was sent";
    ASSERT_FALSE(quickResult->error) << quickResult->error->debugDescription().toStdString();
    EXPECT_EQ(quickResult->data, QByteArray("ok"));
    EXPECT_TRUE(foldedOpenWhenQuickEnded);

    // The head goes past the limit: refused with its own error, the connection still open.
    folding.send(rest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return folded.has_value(); }, 20000)) << "the head past the limit was not refused";
    ASSERT_TRUE(folded->error);
    EXPECT_FALSE(folded->response || folded->data);
    EXPECT_EQ(folded->error->code, UrlErrorCode::BadServerResponse) << folded->error->debugDescription().toStdString();
    EXPECT_TRUE(folded->error->underlyingDescription.contains(QString::number(ResponseHeadReader::kMaximumBytes)))
        << folded->error->underlyingDescription.toStdString();
    EXPECT_EQ(folded->error->localizedDescription(QLocale(QLocale::NorwegianBokmal)),
              QStringLiteral("Tjeneren ga et ugyldig svar."));
}

} // namespace responseheadreadertest
