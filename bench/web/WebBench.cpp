// A card page with ten sub-resources, loaded in a web view through the loopback bridge (and so
// through platform/net) and directly from the sandbox, over TLS both ways. Prints the ratio of
// the two medians at the end.
#include "SandboxProcess.h"

#include "bench/support/RunBenchmarks.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/web/NetForwarder.h>
#include <platform/webview/WebEngineSetup.h>
#include <platform/web/LoopbackBridge.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<testsupport::SandboxProcess> sandbox;
QWebEngineProfile *profile = nullptr;
std::map<std::string, std::vector<double>> timings;

// Loads `url` in a fresh page (no cache) and waits for its load event: every sub-resource is in.
double loadMilliseconds(const QUrl &url)
{
    QWebEnginePage page(profile);
    // The sandbox's own certificate is trusted for the direct loads only.
    QObject::connect(&page, &QWebEnginePage::certificateError, [](const QWebEngineCertificateError &error) {
        QWebEngineCertificateError copy = error;
        if (error.url().host() == QLatin1String("127.0.0.1"))
            copy.acceptCertificate();
        else
            copy.rejectCertificate();
    });
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool success) {
        ok = success;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    page.load(url);
    loop.exec();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (!ok)
        std::fprintf(stderr, "bench_web: %s did not load\n", qPrintable(url.toString()));
    return elapsed;
}

void run(benchmark::State &state, const std::string &mode, const QString &base)
{
    int iteration = 0;
    for (auto _ : state) {
        const QUrl url(base + QStringLiteral("/test-cards/card.html?i=%1").arg(++iteration));
        const double milliseconds = loadMilliseconds(url);
        state.SetIterationTime(milliseconds / 1000);
        timings[mode].push_back(milliseconds);
    }
}

void BM_CardThroughBridge(benchmark::State &state)
{
    run(state, "bridge", QStringLiteral("https://www.solvarkin.test"));
}

void BM_CardDirectFromSandbox(benchmark::State &state)
{
    run(state, "direct", sandbox->baseUrl());
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

BENCHMARK(BM_CardDirectFromSandbox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CardThroughBridge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    sandbox = std::make_unique<testsupport::SandboxProcess>();
    if (!sandbox->isRunning()) {
        std::fprintf(stderr, "bench_web: the sandbox did not start (SVK_SANDBOX, SVK_SANDBOX_CA_DIR)\n");
        return 1;
    }
    QTemporaryDir data;
    QString error;
    platform::web::WebEngineConfig config;
    config.interceptedHosts = {QStringLiteral("www.solvarkin.test"), QStringLiteral("valuta.solvarkin.test")};
    const auto bridge = platform::web::prepareWebEngine(config, data.filePath(QStringLiteral("bridge")),
                                                        std::make_shared<platform::web::NetForwarder>(), &error);
    if (!bridge) {
        std::fprintf(stderr, "bench_web: %s\n", qPrintable(error));
        return 1;
    }
    platform::DevelopmentOverrides::setEnabled(true);
    auto &overrides = platform::DevelopmentOverrides::shared();
    for (const QString &host : platform::web::interceptedHosts())
        overrides.connectTo.append(QStringLiteral("%1:443:127.0.0.1:%2").arg(host).arg(sandbox->port()));
    overrides.extraCaFile = testsupport::SandboxProcess::caFile();

    QApplication application(argc, argv);
    QWebEngineProfile benchProfile;   // off the record
    benchProfile.setHttpCacheType(QWebEngineProfile::NoCache);
    profile = &benchProfile;
    {
        // The engine needs a moment after a cache change before its first navigation.
        QEventLoop settle;
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();
    }
    // Warm-up: engine start and the first TLS handshakes are not what is measured.
    loadMilliseconds(QUrl(QStringLiteral("https://www.solvarkin.test/test-cards/card.html?warm")));
    loadMilliseconds(QUrl(sandbox->baseUrl() + QStringLiteral("/test-cards/card.html?warm")));

    benchmark::Initialize(&argc, argv);
    const bool ran = svkbench::runBenchmarks();
    benchmark::Shutdown();

    const double direct = median(timings["direct"]);
    const double bridged = median(timings["bridge"]);
    if (direct > 0 && bridged > 0)
        std::printf("card page with 10 sub-resources: median %.1f ms through the bridge, %.1f ms direct, ratio %.2f\n",
                    bridged, direct, bridged / direct);
    profile = nullptr;
    bridge->stop();
    sandbox.reset();
    return ran ? 0 : 1;
}
