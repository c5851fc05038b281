#pragma once

#include "CheckedFixture.h"
#include "SandboxProcess.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/net/UrlSession.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace nettest {

// The web host the tests talk to; CONNECT_TO sends it to the sandbox.
inline const QString kHost = QStringLiteral("www.solvarkin.test");

inline void pointAtSandbox(const testsupport::SandboxProcess &sandbox)
{
    auto &overrides = platform::DevelopmentOverrides::shared();
    overrides.extraCaFile = testsupport::SandboxProcess::caFile();
    overrides.connectTo = {QStringLiteral("%1:443:127.0.0.1:%2").arg(kHost).arg(sandbox.port())};
}

inline QUrl hostUrl(const QString &pathAndQuery)
{
    return QUrl(QStringLiteral("https://") + kHost + pathAndQuery);
}

// A closed port of 127.0.0.1, which refuses at once; an invalid address if none could be found.
inline QUrl refusingUrl()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
}

// The address of `server`, listening on 127.0.0.1 and never answering, with `pathAndQuery`. For a
// death test's child: it ends with status 3 when it cannot listen.
inline QUrl silentUrl(QTcpServer &server, const QString &pathAndQuery = QStringLiteral("/"))
{
    if (!server.listen(QHostAddress::LocalHost))
        std::_Exit(3);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()) + pathAndQuery);
}

// Takes the connections a silent server is given until `count` have come (each wait at most 10 s);
// false when fewer came.
inline bool acceptConnections(QTcpServer &server, int count)
{
    int connections = 0;
    while (connections < count && server.waitForNewConnection(10000)) {
        while (server.nextPendingConnection())
            ++connections;
    }
    return connections >= count;
}

// A fixture with one sandbox for the whole suite, the web host pointed at it and its request log
// emptied before each test. What a test leaves under way is named before its fixture's tear-down.
class SandboxTest : public testsupport::CheckedFixture {
protected:
    static void SetUpTestSuite() { sandbox = new testsupport::SandboxProcess(); }
    static void TearDownTestSuite()
    {
        delete sandbox;
        sandbox = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sandbox->isRunning());
        pointAtSandbox(*sandbox);
        sandbox->clearRequests();
    }

    static inline testsupport::SandboxProcess *sandbox = nullptr;
};

struct Outcome {
    std::optional<QByteArray> data;
    std::optional<platform::HttpResponse> response;
    std::optional<platform::NetError> error;
    bool onMainThread = false;

    QJsonObject json() const { return QJsonDocument::fromJson(data.value_or(QByteArray())).object(); }
    QJsonObject echoedHeaders() const { return json().value(QStringLiteral("headers")).toObject(); }
};

// Resumes the task and pumps the main loop until its completion ran.
inline Outcome run(const std::shared_ptr<platform::UrlSession> &session, const platform::UrlRequest &request,
                   int timeoutMs = 15000)
{
    struct Shared {
        std::mutex mutex;
        std::optional<Outcome> outcome;
    };
    auto shared = std::make_shared<Shared>();
    auto task = session->dataTask(request, [shared](auto data, auto response, auto error) {
        std::lock_guard lock(shared->mutex);
        shared->outcome = Outcome{data, response, error, platform::MainQueue::isCurrent()};
    });
    task->resume();
    const bool done = QTest::qWaitFor(
        [&] {
            std::lock_guard lock(shared->mutex);
            return shared->outcome.has_value();
        },
        timeoutMs);
    if (!done) {
        // Nothing of the load may outlive the test: its cookie jar and cache go with the fixture.
        task->cancel();
        return Outcome{std::nullopt, std::nullopt, platform::NetError(platform::UrlErrorCode::Unknown, {}, QStringLiteral("test waited in vain")), false};
    }
    std::lock_guard lock(shared->mutex);
    return *shared->outcome;
}

} // namespace nettest
