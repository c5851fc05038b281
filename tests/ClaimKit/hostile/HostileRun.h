#pragma once

#include "HostileSandbox.h"
#include "SandboxProcess.h"

#include "../core/TestHost.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/NetURLSession.h"
#include "ClaimKit/core/RequestExecution.h"

#include <platform/net/AnswerLimits.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <vector>

namespace hostiletest {

// Shortened limits for the runs: a stalled answer ends within seconds, not minutes.
constexpr double kDeadline = 3;
constexpr int kCaseLimitMs = 20000;

inline void shortenAnswerLimits()
{
    using platform::AnswerLimits;
    const AnswerLimits limits{kDeadline, 64, 0.5, 1024 * 1024};
    AnswerLimits::setForTesting(AnswerLimits::Kind::Json, limits);
    AnswerLimits::setForTesting(AnswerLimits::Kind::Upload, limits);
    // The framework's session takes the limits when it is made.
    ck::RequestExecution::setSessionForTesting(ck::NetURLSession::makeFrameworkSession());
}

inline void restoreAnswerLimits()
{
    using platform::AnswerLimits;
    AnswerLimits::setForTesting(AnswerLimits::Kind::Json, std::nullopt);
    AnswerLimits::setForTesting(AnswerLimits::Kind::Upload, std::nullopt);
}

// The app's own limits, in a session made with them: a run without faults is no test of the
// limits, and on a loaded machine a request of it may take longer than the shortened ones.
inline void useTheAppsAnswerLimits()
{
    restoreAnswerLimits();
    ck::RequestExecution::setSessionForTesting(ck::NetURLSession::makeFrameworkSession());
}

// Waits until every request the framework queued has delivered its outcome (the host's network
// activity indicator is off): the last requests of a journey (the claim's archiving, which the chat
// does not wait for) may still be on their way when the customer has left. False if one still is
// after the wait.
[[nodiscard]] inline bool waitForTheFrameworksRequests()
{
    const auto host = std::dynamic_pointer_cast<TestHost>(ck::frameworkDelegate());
    if (!host)
        return false;
    return QTest::qWaitFor(
        [&] {
            const QList<bool> indicator = host->indicator();
            return indicator.isEmpty() || !indicator.last();
        },
        kCaseLimitMs);
}

// The peak resident memory of this process since the last reset, in kB (0 where unknown).
inline void resetPeakMemory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

inline qint64 peakMemoryKb()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Waits until no request that reached the sandbox is still open (a stalled answer's connection
// closed); false if one still is after the wait.
[[nodiscard]] inline bool waitForQuiet(const testsupport::SandboxProcess &sandbox)
{
    return QTest::qWaitFor(
        [&] {
            for (const auto &entry : sandbox.arrivedRequests()) {
                if (entry.toObject().value(QStringLiteral("status")).toInt() == 0)
                    return false;
            }
            return true;
        },
        10000);
}

// A claim number a customer cannot read, or that leaves its place in an address: nothing in it
// but blanks, control and format characters (U+200B, U+2060, U+00AD, the direction marks, U+180E,
// a tag) and the Hangul fillers; or a "." or "..".
inline bool noNumber(const QString &text)
{
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return true;
    const QList<uint> characters = QStringView(text).toUcs4();
    return std::all_of(characters.begin(), characters.end(), [](uint c) {
        const auto category = QChar::category(char32_t(c));
        return QChar::isSpace(char32_t(c)) || category == QChar::Other_Control || category == QChar::Other_Format
            || c == 0x3164 || c == 0x115F || c == 0x1160 || c == 0xFFA0;
    });
}

// The requests whose path (as the sandbox logs it, decoded) leaves a segment empty or without a
// number in it ("/psv/80001//mv", "/arkiv/80001/", "/psv/80001/   /mv", "/arkiv/80001/\u200b",
// "/ip-web/skader/veihjelp/" from ".../veihjelp/80001/.."): an address made with a number that
// was not there.
inline QStringList withABlankSegment(const QJsonArray &log)
{
    QStringList found;
    for (const auto &entry : log) {
        const QJsonObject object = entry.toObject();
        const QString path = object.value(QStringLiteral("path")).toString();
        const QStringList segments = path.split(u'/');
        // The first segment is the empty text before the leading slash; "/" alone is the root.
        const bool blank = path.size() > 1 && std::any_of(segments.begin() + 1, segments.end(), noNumber);
        if (blank)
            found << object.value(QStringLiteral("method")).toString() + u' ' + path;
    }
    return found;
}

// A JSON object's text without its members that are texts without a number in them (noNumber).
inline QByteArray withoutBlankTexts(const QByteArray &json)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString &key : object.keys()) {
        if (object.value(key).isString() && noNumber(object.value(key).toString()))
            object.remove(key);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A request of a journey as the sandbox saw it.
struct Request {
    QString method;
    QString path;
    QString label() const { return method + u' ' + path; }
    bool operator==(const Request &) const = default;
};

// How a journey ended.
struct Ending {
    bool leftChat = false;        // the customer went through to the end
    bool errorStep = false;       // the chat's error step ("Noe gikk galt", call us)
    bool screenFailure = false;   // a screen of the chat got the failure (it shows its alert)
    bool otherQuestion = false;   // the chat went on another way and asks the customer something
    QString transcript;

    bool reached() const { return leftChat || errorStep || screenFailure || otherQuestion; }
    QString name() const
    {
        if (leftChat)
            return QStringLiteral("finished");
        if (errorStep)
            return QStringLiteral("error step");
        if (screenFailure)
            return QStringLiteral("screen error");
        if (otherQuestion) {
            const qsizetype offered = transcript.lastIndexOf(QLatin1String("offered "));
            return QStringLiteral("went on (") + transcript.mid(offered, transcript.indexOf(u'\n', offered) - offered) + u')';
        }
        return QStringLiteral("NO PROGRESS");
    }
};

// The journey's requests in a run without faults (the sandbox's own helpers left out), each once. A
// day's date in a path is "*": the chat takes it from the clock, and the runs after a midnight (the
// suite's time zone has one at 10:00 UTC) ask for the next day.
inline std::vector<Request> requestsOf(const QJsonArray &log)
{
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    std::vector<Request> requests;
    for (const auto &entry : log) {
        const QJsonObject object = entry.toObject();
        QStringList segments = object.value(QStringLiteral("path")).toString().split(u'/');
        for (QString &segment : segments) {
            if (day.match(segment).hasMatch())
                segment = QStringLiteral("*");
        }
        const Request request{object.value(QStringLiteral("method")).toString(), segments.join(u'/')};
        if (request.path.startsWith(QLatin1String("/__sandbox/")))
            continue;
        if (std::find(requests.begin(), requests.end(), request) == requests.end())
            requests.push_back(request);
    }
    return requests;
}

// The requests of one run with the segments that differ in another run of the same journey (the
// numbers the sandbox hands out: a claim's running number) as "*".
inline std::vector<Request> generalised(const std::vector<Request> &first, const std::vector<Request> &second)
{
    std::vector<Request> result;
    for (const Request &request : first) {
        Request general = request;
        if (std::find(second.begin(), second.end(), request) == second.end()) {
            const QStringList segments = request.path.split(u'/');
            int fewest = segments.size();
            for (const Request &other : second) {
                const QStringList otherSegments = other.path.split(u'/');
                if (other.method != request.method || otherSegments.size() != segments.size())
                    continue;
                QStringList merged;
                int differences = 0;
                for (qsizetype i = 0; i < segments.size(); ++i) {
                    const bool same = segments[i] == otherSegments[i];
                    differences += !same;
                    merged << (same ? segments[i] : QStringLiteral("*"));
                }
                if (differences < fewest) {
                    fewest = differences;
                    general.path = merged.join(u'/');
                }
            }
        }
        if (std::find(result.begin(), result.end(), general) == result.end())
            result.push_back(general);
    }
    return result;
}

// Drives a journey once without faults, then once for every request of it with each fault of
// the sandbox's hostile mode answering that request (every time it is made). Each run must reach
// the end, the chat's error step, a screen's error or another question within the limit; `check`
// looks at what was kept (nothing half-saved). Prints the matrix: request x fault, the ending,
// the time to it and the peak memory of the run.
class FaultMatrix {
public:
    using Journey = std::function<Ending()>;
    using Check = std::function<void(const Request &faulted, const QString &fault, const Ending &ending)>;

    FaultMatrix(testsupport::SandboxProcess &sandbox, QString flow) : m_sandbox(sandbox), m_flow(std::move(flow)) {}

    // Faults only the requests of part `part` (0-based) of `parts`, each request in one part: a long
    // journey's matrix runs as several tests that together cover every request.
    void onlyPart(int part, int parts)
    {
        m_part = part;
        m_parts = parts;
    }

    void run(const Journey &journey, const Check &check, const std::function<void()> &reset)
    {
        // The runs without faults under the app's limits, each counted once all its requests have
        // been answered: a request missing from one run would not be faulted, or only at the
        // address of the other run's claim, which no later claim has.
        useTheAppsAnswerLimits();
        testsupport::clearHostile(m_sandbox);
        reset();
        m_sandbox.clearRequests();
        const Ending clean = journey();
        ASSERT_TRUE(clean.leftChat) << qPrintable(clean.transcript);
        ASSERT_TRUE(waitForTheFrameworksRequests()) << "a request of the clean run went unanswered";
        ASSERT_TRUE(waitForQuiet()) << "a request of the clean run stayed open at the sandbox";
        const std::vector<Request> firstRun = requestsOf(m_sandbox.requests());
        ASSERT_FALSE(firstRun.empty());
        reset();
        m_sandbox.clearRequests();
        const Ending second = journey();
        ASSERT_TRUE(second.leftChat) << qPrintable(second.transcript);
        ASSERT_TRUE(waitForTheFrameworksRequests()) << "a request of the second clean run went unanswered";
        ASSERT_TRUE(waitForQuiet()) << "a request of the second clean run stayed open at the sandbox";
        const std::vector<Request> requests = generalised(firstRun, requestsOf(m_sandbox.requests()));
        shortenAnswerLimits();

        // The parts split the requests in the order of their labels, which does not depend on the
        // order in which requests that overlap arrived.
        std::vector<QString> labels;
        for (const Request &request : requests)
            labels.push_back(request.label());
        std::sort(labels.begin(), labels.end());
        const auto inThisPart = [&](const Request &request) {
            const auto position = std::find(labels.begin(), labels.end(), request.label()) - labels.begin();
            return int(position % m_parts) == m_part;
        };

        int failures = 0;
        for (const Request &request : requests) {
            if (!inThisPart(request))
                continue;
            for (const QString &fault : testsupport::hostileFaults()) {
                SCOPED_TRACE((request.label() + QStringLiteral(" with ") + fault).toStdString());
                testsupport::clearHostile(m_sandbox);
                reset();
                m_sandbox.clearRequests();
                ASSERT_TRUE(testsupport::setHostile(m_sandbox, fault, request.path, request.method));
                resetPeakMemory();
                QElapsedTimer timer;
                timer.start();
                const Ending ending = journey();
                const qint64 elapsed = timer.elapsed();
                const qint64 peak = peakMemoryKb();
                // Counted once the journey's requests have their outcomes: the faulted one may be
                // among those the chat does not wait for.
                const bool answered = waitForTheFrameworksRequests();
                EXPECT_TRUE(answered) << "a request of the run went unanswered";
                const int hits = testsupport::hostileHits(m_sandbox);
                m_rows << QStringLiteral("| %1 | %2 | %3 | %4 ms | %5 MB |")
                              .arg(request.label(), fault, ending.name())
                              .arg(elapsed)
                              .arg(peak / 1024);
                EXPECT_GE(hits, 1) << "the fault never answered";
                EXPECT_TRUE(ending.reached()) << qPrintable(ending.transcript);
                EXPECT_LT(elapsed, kCaseLimitMs);
                check(request, fault, ending);
                testsupport::clearHostile(m_sandbox);
                // A request still open would be answered in the next case, and blamed on it.
                const bool quiet = waitForQuiet();
                EXPECT_TRUE(quiet) << "a request stayed open at the sandbox after the run";
                const bool failed = !answered || !quiet || hits < 1 || !ending.reached() || elapsed >= kCaseLimitMs;
                if (failed && ++failures >= 3) {
                    print();
                    FAIL() << "stopped after three failing cases";
                }
            }
        }
        print();
    }

private:
    [[nodiscard]] bool waitForQuiet() { return hostiletest::waitForQuiet(m_sandbox); }

    void print() const
    {
        std::cout << "\nFault matrix, " << qPrintable(m_flow) << " (request | fault | ending | time | peak resident memory)\n";
        for (const QString &row : m_rows)
            std::cout << qPrintable(row) << '\n';
        std::cout << std::flush;
    }

    testsupport::SandboxProcess &m_sandbox;
    QString m_flow;
    QStringList m_rows;
    int m_part = 0;
    int m_parts = 1;
};

} // namespace hostiletest
