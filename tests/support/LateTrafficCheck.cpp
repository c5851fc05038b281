#include "LateTrafficCheck.h"

#include "HttpsFetch.h"
#include "SandboxProcess.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/net/SessionTasksUnderWay.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace testsupport {

namespace {

// How long the program has, after a test's end, to end what it left under way (a request it has
// given up on may stay open at the sandbox until its route is done).
constexpr int kSettleMs = 5000;
// The most rounds of looking: each asks every sandbox once.
constexpr int kMaxRounds = 100;

// The tasks under way when the current test started: an earlier test's, told there (or left by a
// test that failed), neither waited for nor told again.
std::set<quint64> g_underWayAtStart;
// Where each running sandbox's log stood when the current test started.
std::map<const SandboxProcess *, qint64> g_sandboxesAtStart;

// The work of the program's own named to the check (waitAtEachTestsEndFor()).
struct NamedWork {
    QString name;
    std::function<bool()> underWay;
};
QMutex g_namedWorkMutex;
std::vector<NamedWork> &namedWork()
{
    static std::vector<NamedWork> work;
    return work;
}

// The work named to the check that was under way when the current test started: an earlier test's,
// told there (or left by a test that failed), neither waited for nor told again.
QStringList g_namedWorkAtStart;

// The names of the work named to the check that is under way now, but for what was at the test's
// start.
QStringList namedWorkUnderWay()
{
    std::vector<NamedWork> work;
    {
        QMutexLocker lock(&g_namedWorkMutex);
        work = namedWork();
    }
    QStringList names;
    for (const NamedWork &each : work) {
        if (!g_namedWorkAtStart.contains(each.name) && each.underWay())
            names << each.name;
    }
    return names;
}

struct Traffic {
    qint64 last = 0;
    QStringList open;    // arrived after `openSince`, not answered yet
    QStringList arrived; // arrived after `since`
};

// Requests sent on a schedule no test controls are not judged (they are still waited for): the
// usage-event collector sends its queue on a timer of the process (a batch of whatever was tracked
// in the last seconds, by any test), and a web view's engine loads on its own time (a page's icon
// after the page, a card page beside the one shown).
bool isCollectorPath(const QString &path)
{
    return path == QLatin1String("/matomo.php");
}

bool isSentOnTheProcessOwnSchedule(const QJsonObject &request)
{
    return isCollectorPath(request.value(QStringLiteral("path")).toString())
        || request.value(QStringLiteral("userAgent")).toString().contains(QLatin1String("QtWebEngine"));
}

// The current test's tasks: not an earlier test's, not the collector's.
bool isJudged(const platform::SessionTaskUnderWay &task)
{
    return !g_underWayAtStart.contains(task.number) && !isCollectorPath(task.url.path());
}

QString nameOf(const platform::SessionTaskUnderWay &task)
{
    return task.method + QLatin1Char(' ') + task.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveFragment)
         + QStringLiteral(" (") + task.session + QLatin1Char(')');
}

// Whether a task of the current test (the collector's included) is under way.
bool anyUnderWay()
{
    const auto tasks = platform::sessionTasksUnderWay();
    return std::any_of(tasks.begin(), tasks.end(),
                       [](const auto &task) { return !g_underWayAtStart.contains(task.number); });
}

// The current test's tasks under way whose completion has not begun and has not been handed to the
// main queue: a completion that has begun, or one the main thread may already have run while the
// network thread is still returning from its post, is one the test may have waited for.
QStringList leftUnderWay()
{
    QStringList named;
    for (const platform::SessionTaskUnderWay &task : platform::sessionTasksUnderWay()) {
        if (!task.completionBegun && !task.completionHandedToMainQueue && isJudged(task))
            named << nameOf(task);
    }
    return named;
}

void failForLeftRequests(const QStringList &underWay, const QStringList &startedAfter)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = test ? QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name())
                              : QStringLiteral("the test");
    QString message = name + QStringLiteral(" did not wait for the requests it started:");
    if (!underWay.isEmpty())
        message += QStringLiteral("\n under way at its end:\n  ") + underWay.join(QStringLiteral("\n  "));
    if (!startedAfter.isEmpty())
        message += QStringLiteral("\n started after its end by what it left:\n  ") + startedAfter.join(QStringLiteral("\n  "));
    ADD_FAILURE() << qPrintable(message);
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

// What the test left, judged once the program has finished it (LateTrafficCheck.h).
void checkWhatItLeft(const ::testing::TestInfo &test, const std::function<bool()> &fixtureWorkUnderWay = {})
{
    // The fixture's work and the program's own, waited for alike.
    const auto otherWorkUnderWay = [&fixtureWorkUnderWay] {
        return (fixtureWorkUnderWay && fixtureWorkUnderWay()) || !namedWorkUnderWay().isEmpty();
    };
    // What the test left, and what that starts from now on.
    const platform::ResumedSessionTasks startedAfter;
    const QStringList underWay = leftUnderWay();
    // Where each sandbox's log stood when the test ended.
    std::map<const SandboxProcess *, qint64> ended;
    for (const SandboxProcess *sandbox : SandboxProcess::running()) {
        if (const auto traffic = trafficOf(*sandbox, std::numeric_limits<qint64>::max()))
            ended[sandbox] = traffic->last;
    }

    // Lets the program finish what it left: its main queue runs, the global queues empty, the
    // sessions' tasks end and the sandboxes answer, until a round in which nothing is under way,
    // no task was started and nothing new arrived.
    const QDeadlineTimer deadline(kSettleMs);
    std::map<const SandboxProcess *, Traffic> seen;
    size_t started = 0;
    int quietRounds = 0;
    for (int round = 0; round < kMaxRounds && quietRounds < 2; ++round) {
        runMainQueue(deadline);
        (void)QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; },
                              int(std::min<qint64>(deadline.remainingTime(), 1000)));
        const bool tasksEnded = QTest::qWaitFor([&] { return !anyUnderWay() && !otherWorkUnderWay(); },
                                                int(deadline.remainingTime()));
        const size_t startedNow = startedAfter.resumed().size();
        bool quiet = tasksEnded && startedNow == started;
        started = startedNow;
        for (const auto &[sandbox, since] : ended) {
            // A request an earlier test gave up on may still be open; this test's are waited for.
            const auto startedAt = g_sandboxesAtStart.find(sandbox);
            const auto traffic = trafficOf(*sandbox, since, startedAt == g_sandboxesAtStart.end() ? 0 : startedAt->second);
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
    // Work that has not ended by now (a request timed to go again after the wait) lands in the next
    // test, which the check cannot tell from that test's own.
    const QStringList workLeft = namedWorkUnderWay();
    if (!workLeft.isEmpty())
        ADD_FAILURE() << qPrintable(QString::fromUtf8(test.test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test.name())
                                    + QStringLiteral(" left work under way that had not ended %1 s after its end:\n  ").arg(kSettleMs / 1000)
                                    + workLeft.join(QStringLiteral("\n  ")));
    QStringList startedLater;
    for (const platform::SessionTaskUnderWay &task : startedAfter.resumed()) {
        if (isJudged(task))
            startedLater << nameOf(task);
    }
    if (!underWay.isEmpty() || !startedLater.isEmpty()) {
        failForLeftRequests(underWay, startedLater);
        return;
    }
    for (const auto &[sandbox, traffic] : seen) {
        if (!traffic.arrived.isEmpty())
            ADD_FAILURE() << "requests reached the sandbox on port " << sandbox->port()
                          << " after this test had ended, sent by it or by an earlier test that did not wait for"
                             " what it started:\n  "
                          << qPrintable(traffic.arrived.join(QStringLiteral("\n  ")));
    }
}

} // namespace

void waitAtEachTestsEndFor(const QString &name, std::function<bool()> underWay)
{
    QMutexLocker lock(&g_namedWorkMutex);
    namedWork().push_back(NamedWork{name, std::move(underWay)});
}

bool waitUntilSettled(const std::function<bool()> &otherWorkUnderWay, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const auto settled = [&] {
        return QThreadPool::globalInstance()->activeThreadCount() == 0 && !anyUnderWay()
            && namedWorkUnderWay().isEmpty() && !(otherWorkUnderWay && otherWorkUnderWay());
    };
    // Settled across a turn of the main queue, twice: what a completion posts there has run too.
    int quietRounds = 0;
    while (quietRounds < 2 && !deadline.hasExpired()) {
        runMainQueue(deadline);
        quietRounds = QTest::qWaitFor(settled, int(deadline.remainingTime())) ? quietRounds + 1 : 0;
    }
    return quietRounds == 2;
}

bool waitUntilNoRequestUnderWay(int timeoutMs)
{
    return QTest::qWaitFor([] { return !anyUnderWay(); }, timeoutMs);
}

void checkWhatTheTestLeft(const std::function<bool()> &otherWorkUnderWay)
{
    if (const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info())
        checkWhatItLeft(*test, otherWorkUnderWay);
}

void LateTrafficCheck::OnTestStart(const ::testing::TestInfo &)
{
    g_namedWorkAtStart.clear();
    g_namedWorkAtStart = namedWorkUnderWay();
    g_underWayAtStart.clear();
    for (const platform::SessionTaskUnderWay &task : platform::sessionTasksUnderWay())
        g_underWayAtStart.insert(task.number);
    g_sandboxesAtStart.clear();
    for (const SandboxProcess *sandbox : SandboxProcess::running()) {
        if (const auto traffic = trafficOf(*sandbox, std::numeric_limits<qint64>::max()))
            g_sandboxesAtStart[sandbox] = traffic->last;
    }
}

// A fixture of CheckedFixture.h has been checked before its tear-down already; what its tear-down
// and its end leave is judged here.
void LateTrafficCheck::OnTestEnd(const ::testing::TestInfo &test)
{
    checkWhatItLeft(test);
}

} // namespace testsupport
