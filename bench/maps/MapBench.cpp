// The workshop map with 500 pins, 800 x 600, tiles from the sandbox already in memory: the time to
// fit the map to the pins and paint it (views made and drawn for the first time), and the time of
// one frame while the user drags the map round in a circle (a mouse move and the paint it causes).
// Each reports the median and the 99th percentile in milliseconds; a frame's goal is p99 <= 16.7.
#include "SandboxProcess.h"

#include "bench/support/RunBenchmarks.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/maps/MapView.h>
#include <platform/maps/PointAnnotation.h>
#include <platform/maps/TileLoader.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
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

// The benchmark names spell out 500, so a change here has to be carried into them.
constexpr int kPins = 500;

// These three are filled in main() before the benchmarks run; warmTiles() and both benchmark
// bodies use the loader without a null check.
std::unique_ptr<testsupport::SandboxProcess> sandbox;
std::unique_ptr<QTemporaryDir> cacheFolder;
std::unique_ptr<platform::TileLoader> tiles;

// The fixed seed gives the same pins on every call, so runs and the plain and labelled variants
// can be compared. Latitudes fall in 59.80 to 60.05, longitudes in 10.50 to 11.05.
QList<std::shared_ptr<platform::MapAnnotation>> workshops()
{
    QRandomGenerator random(20240611);
    QList<std::shared_ptr<platform::MapAnnotation>> pins;
    for (int i = 0; i < kPins; ++i) {
        const double latitude = 59.80 + random.generateDouble() * 0.25;
        const double longitude = 10.50 + random.generateDouble() * 0.55;
        pins.append(std::make_shared<platform::PointAnnotation>(QGeoCoordinate(latitude, longitude),
                                                               QStringLiteral("Verksted %1").arg(i)));
    }
    return pins;
}

// A pin with its workshop's name on a label, 200 x 70 as the car screens' pins: each draws its
// own picture once.
class LabelledPin : public platform::AnnotationView {
public:
    LabelledPin(std::shared_ptr<platform::MapAnnotation> annotation, QString identifier)
        : AnnotationView(std::move(annotation), std::move(identifier))
    {
        setSize({200, 70});
        // Half the height of 70, upwards, so that the foot of the line drawn in paint(), not the
        // middle of the view, marks the coordinate.
        setCenterOffset({0, -35});
    }

protected:
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        // The label takes the top 40 of the 70 units; the line to the bottom edge fills the other
        // 30.
        const QRectF label(rect.left(), rect.top(), rect.width(), 40);
        painter.setPen(QPen(QColor(0x00, 0x4b, 0x8d), 1.5));
        painter.setBrush(QColor(0xe8, 0xf1, 0xfa));
        // The pen is 1.5 wide and centred on the outline, so it reaches 0.75 outwards; the inset
        // of 1 keeps it within the view.
        painter.drawRoundedRect(label.adjusted(1, 1, -1, -1), 6, 6);
        painter.drawLine(QPointF(rect.center().x(), label.bottom()), QPointF(rect.center().x(), rect.bottom()));
        painter.setPen(QColor(0x00, 0x2a, 0x50));
        const QString title = annotation() ? annotation()->title().value_or(QString()) : QString();
        // The 12 taken off the width matches the 6 cut from each side of the text's box: a 200
        // wide label leaves 188 for the title before it is elided.
        painter.drawText(label.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                         QFontMetricsF(painter.font()).elidedText(title, Qt::ElideRight, label.width() - 12));
    }
};

class LabelledPins : public platform::MapView::Delegate {
public:
    std::unique_ptr<platform::AnnotationView> viewForAnnotation(platform::MapView &map,
                                                                const std::shared_ptr<platform::MapAnnotation> &annotation) override
    {
        const QString identifier = QStringLiteral("WorkshopAnnotationView");
        std::unique_ptr<platform::AnnotationView> view = map.dequeueReusableAnnotationView(identifier);
        // A reused view still carries the annotation it last showed, so it is given the new one;
        // with none waiting, a view is made under the same identifier so that it can be dequeued
        // later.
        if (view)
            view->setAnnotation(annotation);
        else
            view = std::make_unique<LabelledPin>(annotation, identifier);
        return view;
    }
};

// Paints until every tile in sight is in memory.
void warmTiles(platform::MapView &map, QImage &frame)
{
    QElapsedTimer timer;
    timer.start();
    // Paints before it tests, since a loader not yet asked for tiles would look idle. After 20
    // seconds it gives up and returns without telling the caller.
    do {
        map.render(&frame);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (!tiles->isIdle() && timer.elapsed() < 20000);
}

// Takes its own copy to sort, and needs at least one sample, because both lookups index into the
// list.
void report(benchmark::State &state, std::vector<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    // With 50 samples the index is 49, the slowest one; with 600 it is 594, the sixth slowest.
    state.counters["p99_ms"] = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
}

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The delegate is held by plain pointer and must outlive the map made here; null leaves the map to
// its own standard views.
void fitAndPaint(benchmark::State &state, platform::MapView::Delegate *delegate)
{
    platform::MapView map;
    map.setDelegate(delegate);
    map.setTileLoader(tiles.get());
    map.resize(800, 600);
    map.show();
    QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
    const auto pins = workshops();
    map.showAnnotations(pins, false);
    // Fetches the tiles for the fitted region before the loop, so that the timed passes measure
    // views and painting, not the network.
    warmTiles(map, frame);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        map.removeAllAnnotations(); // standard views go with their annotations, labelled ones wait for reuse
        // The clock starts after the removal, so clearing the old pins is not counted.
        const auto start = std::chrono::steady_clock::now();
        map.showAnnotations(pins, false);
        map.render(&frame);
        const double elapsed = since(start);
        // The library wants seconds: 16.7 ms is passed as 0.0167.
        state.SetIterationTime(elapsed / 1000);
        milliseconds.push_back(elapsed);
    }
    report(state, milliseconds);
}

void BM_FitAndPaint500Pins(benchmark::State &state)
{
    fitAndPaint(state, nullptr);
}

void BM_FitAndPaint500LabelledPins(benchmark::State &state)
{
    LabelledPins delegate;
    fitAndPaint(state, &delegate);
}

void panFrames(benchmark::State &state, platform::MapView::Delegate *delegate)
{
    platform::MapView map;
    map.setDelegate(delegate);
    map.setTileLoader(tiles.get());
    map.resize(800, 600);
    map.show();
    QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
    map.showAnnotations(workshops(), false);
    // The tiles of the whole circle the drag goes round.
    const QPoint middle(400, 300);
    constexpr double radius = 180;
    // A full circle is 120 steps of 3 degrees about the middle: step 0 is (580, 300), step 10 is
    // (556, 390) and step 30 is (400, 480). The angle may grow past one turn, so callers need not
    // wrap the step.
    auto along = [&](int step) {
        const double angle = step * 2 * std::numbers::pi / 120;
        return middle + QPoint(int(std::lround(radius * std::cos(angle))), int(std::lround(radius * std::sin(angle))));
    };
    // Starts the drag that the moves below continue; the button stays down through warming and
    // timing until the release at the end.
    QMouseEvent press(QEvent::MouseButtonPress, along(0), map.mapToGlobal(along(0)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&map, &press);
    // Twelve stops 30 degrees apart, about 93 pixels from one to the next, load the tiles along
    // the way round.
    for (int step = 0; step < 120; step += 10) {
        QMouseEvent move(QEvent::MouseMove, along(step), map.mapToGlobal(along(step)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &move);
        warmTiles(map, frame);
    }
    std::vector<double> milliseconds;
    int step = 0;
    for (auto _ : state) {
        const QPoint to = along(++step);
        const auto start = std::chrono::steady_clock::now();
        QMouseEvent move(QEvent::MouseMove, to, map.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers the move before it returns, so the map's handling of it falls
        // inside the measured time.
        QCoreApplication::sendEvent(&map, &move);
        map.render(&frame);
        const double elapsed = since(start);
        state.SetIterationTime(elapsed / 1000);
        milliseconds.push_back(elapsed);
        // The frame's time is already taken; the pause keeps this event handling out of the
        // library's own clocks too.
        state.PauseTiming();
        QCoreApplication::processEvents(); // tiles that arrive, as between two frames
        state.ResumeTiming();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, along(step), map.mapToGlobal(along(step)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&map, &release);
    report(state, milliseconds);
}

void BM_PanFrame500Pins(benchmark::State &state)
{
    panFrames(state, nullptr);
}

void BM_PanFrame500LabelledPins(benchmark::State &state)
{
    LabelledPins delegate;
    panFrames(state, &delegate);
}

} // namespace

BENCHMARK(BM_FitAndPaint500Pins)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_FitAndPaint500LabelledPins)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
// 600 moves of 3 degrees make five full turns of the circle.
BENCHMARK(BM_PanFrame500Pins)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_PanFrame500LabelledPins)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

int main(int argc, char **argv)
{
    sandbox = std::make_unique<testsupport::SandboxProcess>();
    if (!sandbox->isRunning()) {
        std::fprintf(stderr, "bench_maps: the sandbox did not start (SVK_SANDBOX, SVK_SANDBOX_CA_DIR)\n");
        return 1;
    }
    platform::DevelopmentOverrides::setEnabled(true);
    auto &overrides = platform::DevelopmentOverrides::shared();
    // Requests for the test host's port 443 go to the sandbox's port on loopback, while the URL
    // keeps its host name.
    overrides.connectTo = {QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox->port())};
    overrides.extraCaFile = testsupport::SandboxProcess::caFile();

    // Must exist before any map widget is made. It also takes Qt's own options out of argc and
    // argv before the benchmark library reads the rest.
    QApplication application(argc, argv);
    // A new folder for each run, so no tiles are left over on disk from an earlier one.
    cacheFolder = std::make_unique<QTemporaryDir>();
    tiles = std::make_unique<platform::TileLoader>(
        platform::TileServer(QStringLiteral("https://www.solvarkin.test/tiles/map/{z}/{x}/{y}.png")),
        platform::TileDiskCache(cacheFolder->path()));
    benchmark::Initialize(&argc, argv);
    const bool ran = svkbench::runBenchmarks();
    benchmark::Shutdown();
    // The loader is a global and would otherwise outlive the application object, which ends with
    // main().
    tiles.reset();
    return ran ? 0 : 1;
}
