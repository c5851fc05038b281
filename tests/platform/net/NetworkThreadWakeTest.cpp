// The network thread sleeps in poll until a command wakes it (or a second has passed); a lost
// wake-up does not fail a load, it makes every later one wait for that second.
#include <platform/net/UrlLoader.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class IgnoringClient final : public UrlProtocolClient {
public:
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override {}
    void urlProtocolDidFailWithError(const NetError &) override {}
};

// Starts the next load from the network thread when one ends, as a redirect starts its next hop.
class ChainClient final : public UrlProtocolClient, public std::enable_shared_from_this<ChainClient> {
public:
    ChainClient(UrlRequest request, UrlLoadOptions options, int links)
        : m_request(std::move(request))
        , m_options(std::move(options))
        , m_left(links)
    {
    }
    void start() { m_load = UrlLoader::start(m_request, shared_from_this(), m_options); }
    void urlProtocolDidReceiveResponse(const HttpResponse &, UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override { next(); }
    void urlProtocolDidFailWithError(const NetError &) override { next(); }
    std::atomic_bool done{false};

private:
    void next()
    {
        if (--m_left > 0)
            start();
        else
            done = true;
    }

    UrlRequest m_request;
    UrlLoadOptions m_options;
    std::atomic_int m_left;
    std::shared_ptr<UrlLoad> m_load;
};

TEST(NetworkThreadWake, EveryCommandWakesTheLoopAfterABurstFromManyThreads)
{
    // A closed port of 127.0.0.1 refuses at once: each load ends within one turn of the loop.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const UrlRequest refused(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort())));
    probe.close();
    UrlLoadOptions options;
    options.useUrlCache = false;
    options.consultRegisteredProtocols = false;
    options.handleCookies = false;

    // Commands posted from several threads while the loop wakes for the ones before them.
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                UrlLoader::start(refused, std::make_shared<IgnoringClient>(), options)->cancel();
                // Uneven gaps, so that posts meet the loop at every point of its turn.
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds((i * 7 + t * 13) % 40);
                while (std::chrono::steady_clock::now() < until) {
                }
            }
        });
    }
    for (auto &poster : posters)
        poster.join();

    // Twenty loads one after the other take milliseconds; with a wake-up lost, twenty seconds.
    auto chain = std::make_shared<ChainClient>(refused, options, 20);
    QElapsedTimer timer;
    timer.start();
    chain->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain->done.load(); }, 60000));
    EXPECT_LT(timer.elapsed(), 10000);
}

} // namespace
