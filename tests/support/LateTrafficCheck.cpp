#include "LateTrafficCheck.h"

#include "HttpsFetch.h"
#include "SandboxProcess.h"

#include <platform/dispatch/Dispatch.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace testsupport {

namespace {

// How long the program has, after a test's end, to get the answers of what it left under way.
constexpr int kSettleMs = 10000;
// The most rounds of looking: each asks every sandbox once.
constexpr int kMaxRounds = 100;

struct Traffic {
    qint64 last = 0;
    QStringList open;    // arrived, not answered yet
    QStringList arrived; // arrived after `since`
};

QString nameOf(const QJsonObject &request)
{
    return request.value(QStringLiteral("method")).toString() + QLatin1Char(' ') + request.value(QStringLiteral("path")).toString();
}

// What the sandbox has still open, and what arrived after its request number `since`; none when
// it does not answer (it has ended, or its certificate is one nobody trusts).
std::optional<Traffic> trafficOf(const SandboxProcess &sandbox, qint64 since)
{
    const FetchResult result = httpsFetch(sandbox.baseUrl() + QStringLiteral("/__sandbox/traffic?since=%1").arg(since),
                                          SandboxProcess::caFile());
    if (result.curlCode != 0 || result.status != 200)
        return std::nullopt;
    const QJsonObject answer = QJsonDocument::fromJson(result.body).object();
    Traffic traffic;
    traffic.last = answer.value(QStringLiteral("last")).toInteger();
    for (const QJsonValue &value : answer.value(QStringLiteral("requests")).toArray()) {
        const QJsonObject request = value.toObject();
        if (request.value(QStringLiteral("seq")).toInteger() > since)
            traffic.arrived << nameOf(request);
        if (request.value(QStringLiteral("status")).toInt() == 0)
            traffic.open << nameOf(request);
    }
    return traffic;
}

// Runs what the main queue holds now (work queued behind it waits for the next round).
void runMainQueue(const QDeadlineTimer &deadline)
{
    QObject context;
    bool ran = false;
    platform::MainQueue::async(&context, [&ran] { ran = true; });
    (void)QTest::qWaitFor([&] { return ran; }, int(std::min<qint64>(deadline.remainingTime(), 5000)));
}

} // namespace

void LateTrafficCheck::OnTestEnd(const ::testing::TestInfo &test)
{
    // Where each sandbox's log stood when the test ended.
    std::map<const SandboxProcess *, qint64> ended;
    for (const SandboxProcess *sandbox : SandboxProcess::running()) {
        if (const auto traffic = trafficOf(*sandbox, std::numeric_limits<qint64>::max()))
            ended[sandbox] = traffic->last;
    }
    if (ended.empty())
        return;

    // Lets the program finish what it left: its main queue runs, the global queues empty, and
    // the sandboxes answer, until a round in which nothing is open and nothing new arrived.
    const QDeadlineTimer deadline(kSettleMs);
    std::map<const SandboxProcess *, Traffic> seen;
    int quietRounds = 0;
    for (int round = 0; round < kMaxRounds && quietRounds < 2; ++round) {
        runMainQueue(deadline);
        (void)QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; },
                        int(std::min<qint64>(deadline.remainingTime(), 1000)));
        bool quiet = true;
        for (const auto &[sandbox, since] : ended) {
            const auto traffic = trafficOf(*sandbox, since);
            if (!traffic)
                continue;
            Traffic &before = seen[sandbox];
            if (!traffic->open.isEmpty() || traffic->arrived.size() != before.arrived.size())
                quiet = false;
            before = *traffic;
        }
        quietRounds = quiet ? quietRounds + 1 : 0;
        if (deadline.hasExpired())
            break;
    }

    if (test.result()->Failed() || test.result()->Skipped())
        return;
    for (const auto &[sandbox, traffic] : seen) {
        if (!traffic.arrived.isEmpty())
            ADD_FAILURE() << "requests of this test reached the sandbox on port " << sandbox->port()
                          << " after it had ended (wait in the test for what it starts):\n  "
                          << qPrintable(traffic.arrived.join(QStringLiteral("\n  ")));
        if (!traffic.open.isEmpty())
            ADD_FAILURE() << "requests of this test were still unanswered by the sandbox on port " << sandbox->port()
                          << " " << kSettleMs / 1000 << " s after it had ended:\n  "
                          << qPrintable(traffic.open.join(QStringLiteral("\n  ")));
    }
}

} // namespace testsupport
