// A cancel that meets an answer already on its way. The network thread is held inside another
// load's call while the answer arrives and the load is cancelled, so the two always meet.
#include <platform/net/CookieStore.h>
#include <platform/net/UrlLoader.h>

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace platform;

namespace {

// Plain HTTP on 127.0.0.1, answered by the test, so that the test decides when each answer leaves.
class HandAnsweredServer {
public:
    HandAnsweredServer() { m_server.listen(QHostAddress::LocalHost); }

    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path)); }

    // The connection whose request head asked for `path`, once it has arrived.
    QTcpSocket *waitForRequest(const QString &path)
    {
        const QByteArray line = "GET " + path.toUtf8() + " HTTP/1.1\r\n";
        QTcpSocket *found = nullptr;
        const bool arrived = QTest::qWaitFor(
            [&] {
                while (QTcpSocket *socket = m_server.nextPendingConnection())
                    m_sockets.append(socket);
                for (QTcpSocket *socket : std::as_const(m_sockets)) {
                    QByteArray &received = m_received[socket];
                    received += socket->readAll();
                    // A kept-alive connection carries one request after the other.
                    const qsizetype end = received.indexOf("\r\n\r\n");
                    if (!found && end >= 0 && received.startsWith(line)) {
                        received.remove(0, end + 4);
                        found = socket;
                    }
                }
                return found != nullptr;
            },
            10000);
        EXPECT_TRUE(arrived) << "no request for " << qPrintable(path);
        return found;
    }

    static void answer(QTcpSocket *socket, const QByteArray &head, const QByteArray &body)
    {
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->flush();
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_received;
};

// Holds the network thread inside its response call until released.
class HoldingClient final : public UrlProtocolClient {
public:
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override
    {
        std::unique_lock lock(m_mutex);
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
        m_holding = false;
    }
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override { end(); }
    void urlProtocolDidFailWithError(const NetError &) override { end(); }

    bool waitUntilHolding()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_holding; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool ended()
    {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }

private:
    void end()
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
    bool m_ended = false;
};

class CountingClient final : public UrlProtocolClient {
public:
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override { ++calls; }
    void urlProtocolDidLoadData(const QByteArray &) override { ++calls; }
    void urlProtocolDidFinishLoading() override { ++calls; }
    void urlProtocolDidFailWithError(const NetError &) override { ++calls; }
    std::atomic_int calls{0};
};

// The caller may free its cookie jar the moment cancel() returns (a session's owner does, once it
// has cancelled the session's tasks); the answer that arrived meanwhile must not be stored in it.
// Before the fix the network thread went on with the cancelled load's answer and wrote its cookie
// into the jar: into freed memory, when the jar was gone, and the test process died.
TEST(UrlLoaderCancel, AnswerMeetingTheCancelTouchesNothingOfTheCaller)
{
    HandAnsweredServer server;
    UrlLoadOptions options;
    options.useUrlCache = false;
    options.consultRegisteredProtocols = false;
    options.handleCookies = false;
    auto holding = std::make_shared<HoldingClient>();
    struct ReleaseAtEnd {
        std::shared_ptr<HoldingClient> client;
        ~ReleaseAtEnd() { client->release(); }
    } releaseAtEnd{holding};
    UrlLoader::start(UrlRequest(server.url(QStringLiteral("/hold"))), holding, options);

    CookieStore jar;
    UrlLoadOptions cancelled = options;
    cancelled.handleCookies = true;
    cancelled.cookieStore = &jar;
    auto client = std::make_shared<CountingClient>();
    // Started after the holding load, so that the network thread comes to it after the held call.
    const auto load = UrlLoader::start(UrlRequest(server.url(QStringLiteral("/late"))), client, cancelled);

    QTcpSocket *held = server.waitForRequest(QStringLiteral("/hold"));
    QTcpSocket *late = server.waitForRequest(QStringLiteral("/late"));
    ASSERT_TRUE(held && late);
    HandAnsweredServer::answer(held, "HTTP/1.1 200 OK\r\n", "ok");
    ASSERT_TRUE(holding->waitUntilHolding());

    HandAnsweredServer::answer(late, "HTTP/1.1 200 OK\r\nSet-Cookie: late=1; Path=/\r\n", "late");
    load->cancel();
    holding->release();

    // A load started after the cancel ends only after the network thread has taken the cancel.
    auto after = std::make_shared<CountingClient>();
    UrlLoader::start(UrlRequest(server.url(QStringLiteral("/after"))), after, options);
    QTcpSocket *afterSocket = server.waitForRequest(QStringLiteral("/after"));
    ASSERT_TRUE(afterSocket);
    HandAnsweredServer::answer(afterSocket, "HTTP/1.1 204 No Content\r\n", {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return after->calls.load() == 2 && holding->ended(); }, 10000));

    EXPECT_TRUE(jar.cookies().isEmpty());
    EXPECT_EQ(client->calls.load(), 0);
}

} // namespace
