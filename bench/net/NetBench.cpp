// A small GET against the loopback sandbox: through UrlSession (protocol registry, cookie jar,
// URL cache, network thread) as the framework's request operations make it, by a thread that waits
// for the answer and runs the completion itself; through the URL loader alone; and as a bare
// libcurl easy request with the same transport options. All keep their connection between
// requests. Each is run in several repetitions, interleaved in random order so that a noisy spell
// on the machine falls on all; prints the ratio of the medians of every request but each
// repetition's first.
#include "SandboxProcess.h"
#include "bench/support/RunBenchmarks.h"
#include "bench/support/Summary.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/dispatch/Semaphore.h>
#include <platform/net/CookieStore.h>
#include <platform/net/UrlCache.h>
#include <platform/net/UrlLoader.h>
#include <platform/net/UrlSession.h>
#include <platform/net/UrlSessionWaiter.h>

#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

const char *const kHost = "www.solvarkin.test";
const char *const kPath = "/__sandbox/health";

// The sandbox logs a line to stderr for every request. Nobody reads it here (no event loop
// runs), so it goes to the null device: a full pipe would stop the sandbox after a few thousand
// requests.
class QuietSandbox {
public:
    QuietSandbox()
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setReadChannel(QProcess::StandardOutput);
        testsupport::SandboxProcess::endWithThisProcess(m_process);
        m_process.start(qEnvironmentVariable("SVK_SANDBOX"),
                        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--cert-dir"),
                         testsupport::SandboxProcess::caDir(), QStringLiteral("--cert-name"), QStringLiteral("server")});
        if (!m_process.waitForStarted(10000))
            return;
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(10000);
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~QuietSandbox()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

constexpr int kRequestsPerRepetition = 400;
constexpr int kRepetitions = 8;

std::unique_ptr<QuietSandbox> sandbox;
// Per benchmark, the requests of every repetition but its first, which opens the connection.
std::map<std::string, std::vector<double>> timings;

QString connectTo()
{
    return QStringLiteral("%1:443:127.0.0.1:%2").arg(QLatin1String(kHost)).arg(sandbox->port());
}

// The process's CPU time (every thread, ours and libcurl's; not the sandbox's) over a repetition,
// per request: what the work costs besides the waiting.
std::map<std::string, std::vector<double>> cpuPerRequest;

class CpuMeter {
public:
    CpuMeter(const char *name, const benchmark::State &state)
        : m_name(name)
        , m_state(state)
        , m_start(std::clock())
    {
    }
    ~CpuMeter()
    {
        if (m_state.iterations() > 0)
            cpuPerRequest[m_name].push_back(double(std::clock() - m_start) * 1000.0 / CLOCKS_PER_SEC / double(m_state.iterations()));
    }

private:
    const char *m_name;
    const benchmark::State &m_state;
    std::clock_t m_start;
};

void record(const char *name, benchmark::State &state, bool &first, double ms)
{
    state.SetIterationTime(ms / 1000);
    if (!first)
        timings[name].push_back(ms);
    first = false;
}

// As a request operation's worker makes it: the thread waits, and the completion runs on it.
void BM_UrlSessionGet(benchmark::State &state)
{
    platform::CookieStore cookies;
    platform::UrlSessionConfiguration configuration;
    configuration.httpCookieStorage = &cookies;
    configuration.urlCache = std::make_shared<platform::UrlCache>(1 << 20, 0);
    configuration.consultRegisteredProtocols = true;
    const auto session = platform::UrlSession::create(configuration);
    const platform::UrlRequest request(QUrl(QStringLiteral("https://%1%2").arg(QLatin1String(kHost), QLatin1String(kPath))));
    bool first = true;
    const CpuMeter meter("session", state);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = false;
        const auto waiter = std::make_shared<platform::UrlSessionWaiter>();
        session->waitingDataTask(request, waiter, [&](auto data, auto response, auto) {
            ok = data && response && response->statusCode == 200;
        })->resume();
        waiter->wait();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        record("session", state, first, ms);
        if (!ok)
            state.SkipWithError("UrlSession GET failed");
    }
}

class SignalClient final : public platform::UrlProtocolClient {
public:
    platform::Semaphore done;
    void urlProtocolDidReceiveResponse(const platform::HttpResponse &, platform::UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &) override {}
    void urlProtocolDidFinishLoading() override { done.signal(); }
    void urlProtocolDidFailWithError(const platform::NetError &) override { done.signal(); }
};

void BM_LoaderGet(benchmark::State &state)
{
    platform::CookieStore cookies;
    platform::UrlLoadOptions options;
    options.cookieStore = &cookies;
    options.useUrlCache = false;
    const platform::UrlRequest request(QUrl(QStringLiteral("https://%1%2").arg(QLatin1String(kHost), QLatin1String(kPath))));
    bool first = true;
    const CpuMeter meter("loader", state);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto client = std::make_shared<SignalClient>();
        auto load = platform::UrlLoader::start(request, client, options);
        client->done.wait();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        record("loader", state, first, ms);
    }
}
BENCHMARK(BM_LoaderGet)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kRequestsPerRepetition)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

size_t collect(char *data, size_t size, size_t count, void *userdata)
{
    static_cast<std::string *>(userdata)->append(data, size * count);
    return size * count;
}

void BM_BareCurlGet(benchmark::State &state)
{
    CURL *easy = curl_easy_init();
    const QByteArray url = QStringLiteral("https://%1%2").arg(QLatin1String(kHost), QLatin1String(kPath)).toUtf8();
    const QByteArray ca = testsupport::SandboxProcess::caFile().toLocal8Bit();
    curl_slist *mapping = curl_slist_append(nullptr, connectTo().toUtf8().constData());
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_CONNECT_TO, mapping);
    curl_easy_setopt(easy, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    bool first = true;
    const CpuMeter meter("curl", state);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body.clear();
        const CURLcode result = curl_easy_perform(easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        record("curl", state, first, ms);
        if (result != CURLE_OK || status != 200)
            state.SkipWithError("bare libcurl GET failed");
    }
    curl_slist_free_all(mapping);
    curl_easy_cleanup(easy);
}

BENCHMARK(BM_UrlSessionGet)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kRequestsPerRepetition)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareCurlGet)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kRequestsPerRepetition)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    sandbox = std::make_unique<QuietSandbox>();
    if (sandbox->port() <= 0) {
        std::fprintf(stderr, "bench_net: the sandbox did not start\n");
        return 1;
    }
    platform::DevelopmentOverrides::setEnabled(true);
    auto &overrides = platform::DevelopmentOverrides::shared();
    overrides.extraCaFile = testsupport::SandboxProcess::caFile();
    overrides.connectTo = {connectTo()};

    // The repetitions of the three run in random order; arguments given after these override them.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    const bool ran = svkbench::runBenchmarks();
    benchmark::Shutdown();

    const double session = median(timings["session"]);
    const double curl = median(timings["curl"]);
    for (auto &[name, values] : timings) {
        std::sort(values.begin(), values.end());
        if (!values.empty())
            std::printf("bench_net: %s p10 %.3f p50 %.3f p90 %.3f p99 %.3f max %.3f ms\n", name.c_str(), values[values.size() / 10], values[values.size() / 2],
                        values[values.size() * 9 / 10], values[values.size() * 99 / 100], values.back());
    }
    for (auto &[name, values] : cpuPerRequest) {
        if (!values.empty())
            std::printf("bench_net: %s CPU per request (process, median of repetitions) %.3f ms\n", name.c_str(), median(values));
    }
    // Every request crosses to the network thread and back to its waiting caller, two hand-offs that
    // bare libcurl on the caller's own thread does not make; the goal allows for them.
    constexpr double kGoal = 1.5;
    if (session > 0 && curl > 0)
        std::printf("bench_net: median UrlSession %.3f ms, bare libcurl %.3f ms, ratio %.2f (goal <= %.1f)\n", session,
                    curl, session / curl, kGoal);
    svkbench::summaryBuild("bench_net");
    if (session > 0 && curl > 0)
        svkbench::summary("UrlSession GET / bare libcurl on loopback", svkbench::format("%.2fx (medians)", session / curl),
                          svkbench::format("<= %.1fx", kGoal), session / curl <= kGoal);
    sandbox.reset();
    return ran ? 0 : 1;
}
