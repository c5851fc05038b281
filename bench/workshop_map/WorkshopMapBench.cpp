// The car flow's workshop map with 500 workshops, 800 x 600, each shown by the car screens' own
// workshop pin (a tag with the name), tiles from the sandbox already in memory: the time to fit
// the map to the workshops and paint it, and the time of one frame while the customer drags the
// map round in a circle. Each reports the median and the 99th percentile in milliseconds; a
// frame's goal is p99 <= 16.7.
#include "SandboxProcess.h"
#include "bench/support/RunBenchmarks.h"
#include "bench/support/Summary.h"

#include "ClaimKit/ui/car/WorkshopAnnotation.h"
#include "ClaimKit/ui/car/WorkshopAnnotationView.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/maps/MapView.h>
#include <platform/maps/TileLoader.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int kWorkshops = 500;

std::unique_ptr<testsupport::SandboxProcess> sandbox;
std::unique_ptr<QTemporaryDir> cacheFolder;
// Shared by both benchmarks, so tiles fetched for one can serve the other. The maps get a bare
// pointer to it and are local to their benchmark, so they are gone before main frees it.
std::unique_ptr<platform::TileLoader> tiles;
std::vector<double> panFrameMs; // for the summary

// Workshops spread over Oslo, as a workshop search answers them.
QList<std::shared_ptr<platform::MapAnnotation>> workshops()
{
    // The fixed seed puts the pins in the same places on every run, so that figures from different
    // runs can be compared.
    QRandomGenerator random(20261214);
    QList<std::shared_ptr<platform::MapAnnotation>> pins;
    for (int i = 0; i < kWorkshops; ++i) {
        ck::CIPSVWorkshop workshop{QStringLiteral("W-%1").arg(i), QStringLiteral("Verksted %1").arg(i), QStringLiteral("Veien %1").arg(i),
                                   QStringLiteral("0580"), QStringLiteral("OSLO"), QStringLiteral("22889900")};
        // The generator gives values from 0 up to but not including 1, so latitudes lie from 59.80
        // to 60.05 and longitudes from 10.50 to 11.05.
        workshop.latitude = 59.80 + random.generateDouble() * 0.25;
        workshop.longitude = 10.50 + random.generateDouble() * 0.55;
        pins.append(ck::WorkshopAnnotation::make(workshop));
    }
    return pins;
}

// Hands the map a pin's view, reusing one that waits under the workshop identifier and making a
// new one only when none does. A reused view still shows its earlier workshop, hence setAnnotation
// before it is returned.
class WorkshopPins : public platform::MapView::Delegate {
public:
    std::unique_ptr<platform::AnnotationView> viewForAnnotation(platform::MapView &map,
                                                                const std::shared_ptr<platform::MapAnnotation> &annotation) override
    {
        auto view = map.dequeueReusableAnnotationView(ck::WorkshopAnnotationView::reuseIdentifier);
        if (!view)
            return std::make_unique<ck::WorkshopAnnotationView>(annotation);
        view->setAnnotation(annotation);
        return view;
    }
};

// Paints and handles events in turn: painting makes the map ask for the tiles it lacks, and the
// events let the answers in. The loop tests its condition last because before the first paint the
// loader may be idle merely for want of requests. After 20 seconds it gives up without an error.
void warmTiles(platform::MapView &map, QImage &frame)
{
    QElapsedTimer timer;
    timer.start();
    do {
        map.render(&frame);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (!tiles->isIdle() && timer.elapsed() < 20000);
}

// Sorts its own copy and needs at least one value, which the fixed iteration counts provide. The
// 99th percentile is an index rounded down: 50 values give index 49, the largest, and 600 give
// index 594, with five slower frames above it.
void report(benchmark::State &state, std::vector<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p99_ms"] = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
}

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_FitAndPaint500Workshops(benchmark::State &state)
{
    WorkshopPins delegate;
    platform::MapView map;
    map.setDelegate(&delegate);
    map.setTileLoader(tiles.get());
    map.resize(800, 600);
    map.show();
    QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
    // Made once and shown again in every iteration, so creating the annotations is not part of the
    // time.
    const auto pins = workshops();
    map.showAnnotations(pins, false);
    warmTiles(map, frame);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        map.removeAllAnnotations(); // the pins wait for reuse, as when the list is shown again
        const auto start = std::chrono::steady_clock::now();
        map.showAnnotations(pins, false);
        map.render(&frame);
        const double elapsed = since(start);
        // The library expects seconds, and with manual time this value is all it reports; removing
        // the pins above therefore does not count.
        state.SetIterationTime(elapsed / 1000);
        milliseconds.push_back(elapsed);
    }
    report(state, milliseconds);
}

void BM_PanFrame500Workshops(benchmark::State &state)
{
    WorkshopPins delegate;
    platform::MapView map;
    map.setDelegate(&delegate);
    map.setTileLoader(tiles.get());
    map.resize(800, 600);
    map.show();
    QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
    map.showAnnotations(workshops(), false);
    const QPoint middle(400, 300);
    constexpr double radius = 180;
    // A point on a circle of 180 pixels round the map's middle, 120 steps to a round, so 3 degrees
    // or about 9 pixels a step. Step 0 is (580, 300) and step 30 is (400, 480); the whole circle
    // lies within the 800 x 600 map. Steps past 120 simply go round again.
    auto along = [&](int step) {
        const double angle = step * 2 * std::numbers::pi / 120;
        return middle + QPoint(int(std::lround(radius * std::cos(angle))), int(std::lround(radius * std::sin(angle))));
    };
    QMouseEvent press(QEvent::MouseButtonPress, along(0), map.mapToGlobal(along(0)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&map, &press);
    // The tiles of the whole circle first.
    for (int step = 0; step < 120; step += 10) {
        // Qt reports a move with no button as its cause and the held buttons in the next argument;
        // the left button there is what makes this a drag.
        QMouseEvent move(QEvent::MouseMove, along(step), map.mapToGlobal(along(step)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &move);
        warmTiles(map, frame);
    }
    std::vector<double> milliseconds;
    int step = 0;
    for (auto _ : state) {
        const QPoint to = along(++step);
        const auto start = std::chrono::steady_clock::now();
        // The frame's time covers both handling the move and painting the map after it.
        QMouseEvent move(QEvent::MouseMove, to, map.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &move);
        map.render(&frame);
        const double elapsed = since(start);
        state.SetIterationTime(elapsed / 1000);
        milliseconds.push_back(elapsed);
        state.PauseTiming();
        // Events that have piled up are handled between frames, outside the measured time.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Ends the drag at the point the last frame reached.
    QMouseEvent release(QEvent::MouseButtonRelease, along(step), map.mapToGlobal(along(step)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&map, &release);
    // Appends rather than replaces, so repetitions asked for on the command line all count in the
    // summary.
    panFrameMs.insert(panFrameMs.end(), milliseconds.begin(), milliseconds.end());
    report(state, milliseconds);
}

} // namespace

BENCHMARK(BM_FitAndPaint500Workshops)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
// 600 frames are five full rounds of the circle.
BENCHMARK(BM_PanFrame500Workshops)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

int main(int argc, char **argv)
{
    sandbox = std::make_unique<testsupport::SandboxProcess>();
    if (!sandbox->isRunning()) {
        std::fprintf(stderr, "bench_workshop_map: the sandbox did not start (SVK_SANDBOX, SVK_SANDBOX_CA_DIR)\n");
        return 1;
    }
    // Set before the loader is made, so that its first request already goes to the sandbox's local
    // port and accepts the sandbox's certificate authority.
    platform::DevelopmentOverrides::setEnabled(true);
    auto &overrides = platform::DevelopmentOverrides::shared();
    overrides.connectTo = {QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox->port())};
    overrides.extraCaFile = testsupport::SandboxProcess::caFile();

    QApplication application(argc, argv);
    // A new folder for each run, so no tiles are left on disk from an earlier one.
    cacheFolder = std::make_unique<QTemporaryDir>();
    tiles = std::make_unique<platform::TileLoader>(
        platform::TileServer(QStringLiteral("https://www.solvarkin.test/tiles/map/{z}/{x}/{y}.png")),
        platform::TileDiskCache(cacheFolder->path()));
    benchmark::Initialize(&argc, argv);
    const bool ran = svkbench::runBenchmarks();
    benchmark::Shutdown();
    // Freed here, while the application object still exists; as a global it would otherwise
    // outlive it.
    tiles.reset();
    svkbench::summaryBuild("bench_workshop_map");
    if (!panFrameMs.empty()) {
        // The frames were collected in the order drawn, and report() sorted only its copy.
        std::sort(panFrameMs.begin(), panFrameMs.end());
        const double p99 = panFrameMs[std::min(panFrameMs.size() - 1, panFrameMs.size() * 99 / 100)];
        svkbench::summary("workshop map, 500 pins, pan frame", svkbench::format("p99 %.1f ms", p99), "p99 <= 16.7 ms",
                          p99 <= 16.7);
    }
    return ran ? 0 : 1;
}
