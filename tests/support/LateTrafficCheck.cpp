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

// How long the program has, after a test's end, to get the answers of what it left under way (a
// request it has given up on may stay open at the sandbox until its route is done).
constexpr int kSettleMs = 3000;
// The most rounds of looking: each asks every sandbox once.
constexpr int kMaxRounds = 100;

struct Traffic {
    qint64 last = 0;
    QStringList open;    // arrived after `openSince`, not answered yet
    QStringList arrived; // arrived after `since`
};

// Requests sent on a schedule no test controls are not judged (they are still waited for): the
// usage-event collector sends its queue on a timer of the process (a batch of whatever was tracked
// in the last seconds, by any test), and a web view's engine loads on its own time (a page's icon
// after the page, a card page beside the one shown).
bool isSentOnTheProcessOwnSchedule(const QJsonObject &request)
{
    return request.value(QStringLiteral("path")).toString() == QLatin1String("/matomo.php")
        || request.value(QStringLiteral("userAgent")).toString().contains(QLatin1String("QtWebEngine"));
}

QString nameOf(const QJsonObject &request)
{
    return request.value(QStringLiteral("method")).toString() + QLatin1Char(' ') + request.value(QStringLiteral("path")).toString();
}

// What the sandbox has still open, and what arrived after its request number `since`; none when
// it does not answer (it has ended, or its certificate is one nobody trusts).
std::optional<Traffic> trafficOf(const SandboxProcess &sandbox, qint64 since, qint64 openSince = 0)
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
        if (request.value(QStringLiteral("seq")).toInteger() > since && !isSentOnTheProcessOwnSchedule(request))
            traffic.arrived << nameOf(request);
        if (request.value(QStringLiteral("status")).toInt() == 0 && request.value(QStringLiteral("seq")).toInteger() > openSince)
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

void LateTrafficCheck::OnTestStart(const ::testing::TestInfo &)
{
    m_started.clear();
    for (const SandboxProcess *sandbox : SandboxProcess::running()) {
        if (const auto traffic = trafficOf(*sandbox, std::numeric_limits<qint64>::max()))
            m_started[sandbox] = traffic->last;
    }
}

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
            // A request an earlier test gave up on may still be open; this test's are waited for.
            const auto started = m_started.find(sandbox);
            const auto traffic = trafficOf(*sandbox, since, started == m_started.end() ? 0 : started->second);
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
            ADD_FAILURE() << "requests reached the sandbox on port " << sandbox->port()
                          << " after this test had ended, sent by it or by an earlier test that did not wait for"
                             " what it started:\n  "
                          << qPrintable(traffic.arrived.join(QStringLiteral("\n  ")));
    }
}

} // namespace testsupport
