// A small GET against the loopback sandbox: through UrlSession (protocol registry, cookie jar,
// URL cache, network thread, delegate queue) and as a bare libcurl easy request with the same
// transport options. Both keep their connection between requests. Prints the ratio of the medians.
#include "SandboxProcess.h"
#include "bench/support/Summary.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/dispatch/Semaphore.h>
#include <platform/net/CookieStore.h>
#include <platform/net/UrlCache.h>
#include <platform/net/UrlLoader.h>
#include <platform/net/UrlSession.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

const char *const kHost = "www.solvarkin.test";
const char *const kPath = "/__sandbox/health";

std::unique_ptr<testsupport::SandboxProcess> sandbox;
std::map<std::string, std::vector<double>> timings;

QString connectTo()
{
    return QStringLiteral("%1:443:127.0.0.1:%2").arg(QLatin1String(kHost)).arg(sandbox->port());
}

void BM_UrlSessionGet(benchmark::State &state)
{
    platform::CookieStore cookies;
    platform::UrlSessionConfiguration configuration;
    configuration.httpCookieStorage = &cookies;
    configuration.urlCache = std::make_shared<platform::UrlCache>(1 << 20, 0);
    configuration.consultRegisteredProtocols = true;
    const auto session = platform::UrlSession::create(configuration);
    const platform::UrlRequest request(QUrl(QStringLiteral("https://%1%2").arg(QLatin1String(kHost), QLatin1String(kPath))));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        platform::Semaphore done;
        bool ok = false;
        session->dataTask(request, [&](auto data, auto response, auto) {
            ok = data && response && response->statusCode == 200;
            done.signal();
        })->resume();
        done.wait();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        timings["session"].push_back(ms);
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
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto client = std::make_shared<SignalClient>();
        auto load = platform::UrlLoader::start(request, client, options);
        client->done.wait();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        timings["loader"].push_back(ms);
    }
}
BENCHMARK(BM_LoaderGet)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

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
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body.clear();
        const CURLcode result = curl_easy_perform(easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        timings["curl"].push_back(ms);
        if (result != CURLE_OK || status != 200)
            state.SkipWithError("bare libcurl GET failed");
    }
    curl_slist_free_all(mapping);
    curl_easy_cleanup(easy);
}

BENCHMARK(BM_UrlSessionGet)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(BM_BareCurlGet)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    // The first request of each opens the connection; it is not what is being compared.
    values.erase(values.begin());
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    sandbox = std::make_unique<testsupport::SandboxProcess>();
    if (!sandbox->isRunning()) {
        std::fprintf(stderr, "bench_net: the sandbox did not start\n");
        return 1;
    }
    platform::DevelopmentOverrides::setEnabled(true);
    auto &overrides = platform::DevelopmentOverrides::shared();
    overrides.extraCaFile = testsupport::SandboxProcess::caFile();
    overrides.connectTo = {connectTo()};

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double session = median(timings["session"]);
    const double curl = median(timings["curl"]);
    for (auto &[name, values] : timings) {
        std::sort(values.begin(), values.end());
        if (!values.empty())
            std::printf("bench_net: %s p10 %.3f p50 %.3f p90 %.3f p99 %.3f max %.3f ms\n", name.c_str(), values[values.size() / 10], values[values.size() / 2],
                        values[values.size() * 9 / 10], values[values.size() * 99 / 100], values.back());
    }
    if (session > 0 && curl > 0)
        std::printf("bench_net: median UrlSession %.3f ms, bare libcurl %.3f ms, ratio %.2f (goal <= 1.3)\n", session,
                    curl, session / curl);
    svkbench::summaryBuild("bench_net");
    if (session > 0 && curl > 0)
        svkbench::summary("UrlSession GET / bare libcurl on loopback", svkbench::format("%.2fx (medians)", session / curl),
                          "<= 1.3x", session / curl <= 1.3);
    sandbox.reset();
    return 0;
}
