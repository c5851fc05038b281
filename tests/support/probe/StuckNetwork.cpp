// A program whose network thread is stuck when its tests have run: a transfer call that never
// returns, as a head reader gone quadratic would keep it busy. One test passes and one fails; the
// main must say that the network did not end, name the failed test, and end with a failure long
// before the run's time limit.
#include <platform/net/NetworkThread.h>

#include <QSemaphore>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace {

// Its completion, on the network thread, never returns. Sessions cannot do this (their completions
// run on queues of their own), so the probe hands its transfer to the network thread itself.
class StuckHandler final : public platform::netdetail::TransferHandler {
public:
    explicit StuckHandler(QSemaphore *entered)
        : m_entered(entered)
    {
    }
    void transferDidReceiveHead(int, const platform::HttpHeaders &) override {}
    void transferDidReceiveData(const char *, size_t) override {}
    void transferDidComplete(const std::optional<platform::NetError> &) override
    {
        m_entered->release();
        std::promise<void> never;
        never.get_future().wait();
    }

private:
    QSemaphore *m_entered;
};

} // namespace

TEST(TestMainProbe, Passes)
{
    SUCCEED();
}

TEST(TestMainProbe, FailsWithTheNetworkStuck)
{
    // A closed port of 127.0.0.1: refused at once, so the completion comes at once.
    quint16 port = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    platform::netdetail::TransferRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    static QSemaphore entered;
    platform::netdetail::NetworkThread::instance().start(request, std::make_shared<StuckHandler>(&entered));
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    ADD_FAILURE() << "fails on purpose, with the network thread stuck";
}
