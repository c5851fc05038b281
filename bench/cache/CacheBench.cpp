// A cached card page answered by the interceptor offline, over 10,000 stored entries: the time of
// the lookup and the delivery to the client (predicate, cache lookup, mapping, client calls).
// Reports the median and the 99th percentile of single answers.

#include "bench/support/Summary.h"

#include <app/cache/CacheManagedObjectContext.h>
#include <app/cache/CacheManager.h>
#include <app/cache/SeedWriter.h>
#include <app/cache/UrlProtocol.h>
#include <app/shell/Constants.h>

#include <platform/net/Reachability.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

constexpr int kEntries = 10000;

double threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

struct CountingClient final : platform::UrlProtocolClient {
    qint64 bytes = 0;
    bool finished = false;
    void urlProtocolDidReceiveResponse(const platform::HttpResponse &, platform::UrlCacheStoragePolicy) override {}
    void urlProtocolDidLoadData(const QByteArray &data) override { bytes += data.size(); }
    void urlProtocolDidFinishLoading() override { finished = true; }
    void urlProtocolDidFailWithError(const platform::NetError &) override {}
};

QString cardUrl(int index)
{
    return svk::Constants::URLs::BASE() + QStringLiteral("_public/shared/application/tarnvik-mobilapp-web/2.0.1/cards/kort-%1/index.html").arg(index);
}

struct Fixture {
    Fixture()
    {
        std::vector<svk::SeedEntry> entries;
        entries.reserve(kEntries);
        const QByteArray page(24 * 1024, 'x'); // a card page of typical size
        for (int i = 0; i < kEntries; ++i) {
            svk::SeedEntry entry;
            entry.url = cardUrl(i);
            entry.data = page;
            entry.mimeType = QStringLiteral("text/html");
            entry.encoding = QStringLiteral("utf-8");
            entry.timestamp = QDateTime::currentDateTimeUtc();
            entries.push_back(std::move(entry));
        }
        svk::writeSeedDatabase(dir.filePath("seed.sqlite"), entries);
        stack = std::make_unique<svk::CacheManagedObjectContext>(svk::CacheLocations{dir.path(), dir.filePath("seed.sqlite")}, 3600);
        manager = std::make_unique<svk::CacheManager>(stack->managedObjectContext());
        svk::UrlProtocol::setCacheManager(manager.get());
        platform::Reachability::setOverride(false);
    }
    QTemporaryDir dir;
    std::unique_ptr<svk::CacheManagedObjectContext> stack;
    std::unique_ptr<svk::CacheManager> manager;
};

void BM_OfflineCardAnswer(benchmark::State &state)
{
    static Fixture fixture;
    std::vector<double> micros, cpuMicros;
    int next = 0;
    for (auto _ : state) {
        const platform::UrlRequest request(QUrl(cardUrl((next++ * 7919) % kEntries)));
        auto client = std::make_shared<CountingClient>();
        const double cpuStart = threadCpuMicros();
        const auto start = std::chrono::steady_clock::now();
        if (svk::UrlProtocol::canInitWithRequest(request)) {
            svk::UrlProtocol protocol(request, std::nullopt, client);
            protocol.startLoading();
        }
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        cpuMicros.push_back(threadCpuMicros() - cpuStart);
        if (!client->finished)
            state.SkipWithError("the card was not answered from the cache");
        benchmark::DoNotOptimize(client->bytes);
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    const double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    svkbench::summaryBuild("bench_cache");
    // The answer runs on the caller's thread: its CPU time against its wall time shows how much of
    // the wall time is the machine's load (waiting for a core, page faults served late).
    std::sort(cpuMicros.begin(), cpuMicros.end());
    const double cpuP99 = cpuMicros[std::min(cpuMicros.size() - 1, cpuMicros.size() * 99 / 100)];
    state.counters["cpu_p99_us"] = cpuP99;
    svkbench::summary("offline card answer from the response cache, 10k entries",
                      svkbench::format("median %.0f us, p99 %.0f us (CPU median %.0f us, p99 %.0f us)", micros[micros.size() / 2],
                                       p99, cpuMicros[cpuMicros.size() / 2], cpuP99),
                      "p99 <= 500 us under load", p99 <= 500);
}
BENCHMARK(BM_OfflineCardAnswer)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The fallback when a card page of another version is asked for: a like-match on the stored URLs.
void BM_OlderVersionLookup(benchmark::State &state)
{
    static Fixture fixture;
    int next = 0;
    for (auto _ : state) {
        QString url = cardUrl((next++ * 7919) % kEntries);
        url.replace(QStringLiteral("2.0.1"), QStringLiteral("2.0.2"));
        const svk::CachedItem item = fixture.manager->cachedResponseForUrl(url);
        if (!item)
            state.SkipWithError("the older version was not found");
        benchmark::DoNotOptimize(item);
    }
}
BENCHMARK(BM_OlderVersionLookup)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
