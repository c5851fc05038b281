// A process that ends with loads still open: the network thread ends each of them with a
// cancellation before it goes, so that nobody is left waiting for an answer that cannot come.
#include <platform/dispatch/Dispatch.h>
#include <platform/dispatch/Semaphore.h>
#include <platform/net/NetworkShutdown.h>
#include <platform/net/UrlLoader.h>

#include <QTcpServer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

using namespace platform;

namespace {

// Says on stderr how its load ended, at once, on the thread that reports it.
class ReportingClient final : public UrlProtocolClient {
public:
    explicit ReportingClient(const char *name)
        : m_name(name)
    {
    }
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override { std::fprintf(stderr, "%s: finished\n", m_name); }
    void urlProtocolDidFailWithError(const NetError &error) override
    {
        std::fprintf(stderr, "%s: failed %d\n", m_name, error.rawCode());
    }

private:
    const char *m_name;
};

// Hands its load's failure to a global queue, as the app's response cache does, and says there
// how the load ended.
class QueueingClient final : public UrlProtocolClient {
public:
    explicit QueueingClient(Semaphore *told)
        : m_told(told)
    {
    }
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override {}
    void urlProtocolDidFailWithError(const NetError &error) override
    {
        GlobalQueue::async(QueuePriority::UserInitiated, [told = m_told, code = error.rawCode()] {
            std::fprintf(stderr, "queued: failed %d\n", code);
            told->signal();
        });
    }

private:
    Semaphore *m_told;
};

UrlLoadOptions withoutCacheOrCookies()
{
    UrlLoadOptions options;
    options.useUrlCache = false;
    options.consultRegisteredProtocols = false;
    options.handleCookies = false;
    return options;
}

} // namespace

TEST(NetworkShutdownDeathTest, LoadsStillOpenAtExitEndCancelled)
{
    EXPECT_EXIT(
        {
            // A back end that takes the connection and never answers.
            QTcpServer silent;
            if (!silent.listen(QHostAddress::LocalHost))
                std::_Exit(3);
            const UrlRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
            UrlLoadOptions options;
            options.useUrlCache = false;
            options.consultRegisteredProtocols = false;
            options.handleCookies = false;
            const auto waiting = UrlLoader::start(request, std::make_shared<ReportingClient>("waiting"), options);
            // Its connection shows that the load is under way.
            if (!silent.waitForNewConnection(10000))
                std::_Exit(4);
            // Another one, started as the process ends.
            const auto late = UrlLoader::start(request, std::make_shared<ReportingClient>("late"), options);
            // An exit that hangs is ended here, by the signal, and fails the test.
            ::alarm(30);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "waiting: failed -999\nlate: failed -999\n$");
}

// The application's own shutdown ends the network while the queues run: an open load ends with a
// cancellation whose completion the global queues still take, a load started afterwards ends so
// at once, and the network's end at exit finds nothing left to do.
TEST(NetworkShutdownDeathTest, ShutDownEndsOpenLoadsWhileTheQueuesStillRun)
{
    EXPECT_EXIT(
        {
            QTcpServer silent;
            if (!silent.listen(QHostAddress::LocalHost))
                std::_Exit(3);
            const UrlRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
            Semaphore told;
            const auto waiting = UrlLoader::start(request, std::make_shared<QueueingClient>(&told), withoutCacheOrCookies());
            if (!silent.waitForNewConnection(10000))
                std::_Exit(4);
            // A shutdown or an exit that hangs is ended here, by the signal, and fails the test.
            ::alarm(30);
            shutDownNetwork();
            if (!told.wait(10.0))
                std::_Exit(5);
            const auto late = UrlLoader::start(request, std::make_shared<ReportingClient>("late"), withoutCacheOrCookies());
            shutDownNetwork();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^queued: failed -999\nlate: failed -999\n$");
}
