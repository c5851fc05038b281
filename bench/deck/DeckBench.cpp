// The app's start: from process start to the first card's page painted in the carousel,
// offscreen, with the card pages from the sandbox (a first start, nothing cached) and from the
// response cache (a later start with the back end gone); 20 runs each, median and p90. Then the
// memory of the whole process tree (PSS, the engine's processes included) with one card page
// loaded and with five side by side, with the renderer shared per site (as the app runs) and
// without. Each start is a child process of this program, run as `bench_deck --child ...`.
// Beside each start from the cache runs the floor under it, deck_bare_page: the web engine alone,
// started as the app starts it, painting one local page; the cached start is reported as a ratio
// to it. The two take turns, so that a change in the machine's load weighs on both alike. Then a card
// opened from the carousel and, after "‹ Tilbake", opened again at once: each from the tap until its
// page has loaded.
//
// A child gives its answer on a line of its standard output that begins with "answer ": what else
// it writes there (the libraries' logs) is not its answer, and is neither timed nor read.
#include "SandboxProcess.h"
#include "bench/support/RunBenchmarks.h"
#include "bench/support/Summary.h"

#include "app/cache/CacheManager.h"
#include "app/cards/CardStore.h"
#include "app/cards/CardConfigurationParser.h"
#include "app/deck/CardCollectionViewController.h"
#include "app/deck/CardViewController.h"
#include "app/deck/DeckApp.h"
#include "app/launch/LocationPermission.h"
#include "app/session/KeychainManager.h"
#include "app/session/TrackedUserManager.h"
#include "app/shell/Constants.h"
#include "app/window/MainWindow.h"
#include "app/window/PlatformSettings.h"

#include <platform/bundle/Bundle.h>
#include <platform/defaults/UserDefaults.h>
#include <platform/ui/NavigationController.h>
#include <platform/web/NetForwarder.h>
#include <platform/webview/WebEngineSetup.h>
#include <platform/webview/WebEngineStart.h>
#include <platform/webview/WebView.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// ---- the child: the app's start, or pages side by side ----

void prepareChild(QStringList &arguments)
{
    QCoreApplication::setApplicationName(QStringLiteral("Solvarkin"));
    QCoreApplication::setOrganizationName(QStringLiteral("Solvarkin"));
    svk::TrackedUserManager::install();
    svk::CacheManager::clearKundedataOnLogout();
    arguments = svk::PlatformSettings::apply(arguments);
}

// The app's deck as main.cpp starts it, in a window of its own; `begin` is handed the navigation and
// the carousel before the window shows. Returns the event loop's exit code, 5 after `limitMs`.
int runDeck(int argc, char **argv, QStringList arguments, int limitMs,
            const std::function<void(platform::NavigationController *, svk::CardCollectionViewController *)> &begin)
{
    prepareChild(arguments);
    const auto bridge = platform::web::prepareWebEngine(
        svk::PlatformSettings::webEngine(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/bridge"),
        std::make_shared<platform::web::NetForwarder>());
    if (!bridge)
        return 3;
    QApplication application(argc, argv);
    svk::KeychainManager::prepare(); // as the app's main() does
    platform::web::startWebEngine();
    platform::UserDefaults::standard().setBool(false, QString::fromLatin1(svk::LocationPermission::ALLOWED_KEY));
    svk::MainWindow window;
    auto root = svk::DeckApp::launch();
    auto *navigation = qobject_cast<platform::NavigationController *>(root.get());
    auto *carousel = qobject_cast<svk::CardCollectionViewController *>(navigation->viewControllers().front());
    window.setRootViewController(std::move(root));
    begin(navigation, carousel);
    QTimer::singleShot(limitMs, [] { QCoreApplication::exit(5); });
    window.show();
    return application.exec();
}

// Answers "painted <status>" once the carousel's first card page has loaded and the page has answered a
// script (its renderer has the page up), then quits.
int firstCardChild(int argc, char **argv, QStringList arguments)
{
    return runDeck(argc, argv, std::move(arguments), 30000, [](platform::NavigationController *, svk::CardCollectionViewController *carousel) {
        QObject::connect(carousel, &svk::CardCollectionViewController::cardPageLoaded, carousel, [carousel](int row, int status) {
            if (row != 0)
                return;
            auto *cell = qobject_cast<svk::CardCollectionViewCell *>(
                carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(0)));
            cell->webView()->evaluateJavaScript(QStringLiteral("document.body.offsetHeight"), [status](const QVariant &) {
                std::printf("answer painted %d\n", status);
                std::fflush(stdout);
                QCoreApplication::exit(status == 200 ? 0 : 4);
            });
        });
    });
}

// Opens the card "velkommen" from the carousel once its page there has loaded, goes back, and opens
// it again as soon as the carousel is on top; prints "opened <first ms> <second ms>" (from the tap
// until the detail page has loaded; answered as above), then quits.
int reopenChild(int argc, char **argv, QStringList arguments)
{
    // What the openings share; lives until the event loop has ended.
    std::vector<qint64> openings;
    QElapsedTimer tap;
    std::function<void()> open;
    bool started = false;
    int row = -1;
    return runDeck(argc, argv, std::move(arguments), 90000,
                   [&](platform::NavigationController *navigation, svk::CardCollectionViewController *carousel) {
        const svk::CardList deck = svk::CardStore::sharedInstance().cards();
        for (int i = 0; i < deck.size(); ++i) {
            if (deck.at(i)->systemName() == QLatin1String("velkommen"))
                row = i;
        }
        if (row < 0) {
            QTimer::singleShot(0, [] { QCoreApplication::exit(6); });
            return;
        }
        open = [&, navigation, carousel] {
            tap.start();
            if (!carousel->openCardAt(row)) {
                QCoreApplication::exit(7);
                return;
            }
            auto *detail = qobject_cast<svk::CardViewController *>(navigation->topViewController());
            if (!detail) {
                QCoreApplication::exit(7);
                return;
            }
            QObject::connect(detail, &svk::CardViewController::pageLoaded, detail, [&, detail](int status) {
                openings.push_back(tap.elapsed());
                if (status != 200) {
                    QCoreApplication::exit(4);
                    return;
                }
                if (openings.size() == 2) {
                    std::printf("answer opened %lld %lld\n", static_cast<long long>(openings[0]), static_cast<long long>(openings[1]));
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                    return;
                }
                // Back once the card's transition has ended, and the card again as soon as the
                // carousel is on top.
                auto *poll = new QTimer(detail);
                QObject::connect(poll, &QTimer::timeout, detail, [&, detail, poll] {
                    if (navigation->isTransitioning())
                        return;
                    poll->stop();
                    detail->backButtonPressed();
                    auto *back = new QTimer(carousel);
                    QObject::connect(back, &QTimer::timeout, carousel, [&, back] {
                        if (navigation->isTransitioning() || navigation->topViewController() != carousel)
                            return;
                        back->deleteLater();
                        open();
                    });
                    back->start(10);
                });
                poll->start(10);
            });
        };
        QObject::connect(carousel, &svk::CardCollectionViewController::cardPageLoaded, carousel, [&](int loaded, int status) {
            if (loaded != row || started)
                return;
            started = true;
            if (status != 200) {
                QCoreApplication::exit(4);
                return;
            }
            open();
        });
    });
}

qint64 pssKiB(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// This process and all its descendants.
QList<qint64> processTree(qint64 root)
{
    std::multimap<qint64, qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(fields.at(1).toLongLong(), pid);
    }
    QList<qint64> tree{root};
    for (int i = 0; i < tree.size(); ++i) {
        auto [begin, end] = children.equal_range(tree.at(i));
        for (auto it = begin; it != end; ++it)
            tree.append(it->second);
    }
    return tree;
}

// Loads the deck's first `count` card pages side by side, then answers with the tree's PSS.
int memoryChild(int argc, char **argv, QStringList arguments, int count, bool sharedRenderers)
{
    prepareChild(arguments);
    platform::web::WebEngineConfig engine = svk::PlatformSettings::webEngine();
    engine.rendererPerSite = sharedRenderers;
    const auto bridge = platform::web::prepareWebEngine(
        engine, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/bridge"),
        std::make_shared<platform::web::NetForwarder>());
    if (!bridge)
        return 3;
    QApplication application(argc, argv);
    const svk::CardList cards = svk::CardConfigurationParser::parse(
        *platform::Bundle::main().dataForResource(QStringLiteral("ikke-innlogget-kortstokk"), QStringLiteral("xml")));
    QWidget window;
    window.resize(390 * count, 844);
    auto *layout = new QHBoxLayout(&window);
    struct Loads : platform::web::WebView::Delegate {
        int finished = 0;
        void didFinishLoad(platform::web::WebView &, int) override { ++finished; }
    } loads;
    std::vector<platform::web::WebView *> views;
    for (int i = 0; i < count && i < cards.size(); ++i) {
        auto *view = new platform::web::WebView;
        view->setDelegate(&loads);
        layout->addWidget(view);
        view->loadRequest(cards.at(i)->cardURL());
        views.push_back(view);
    }
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (loads.finished < int(views.size()))
            return;
        poll.stop();
        // Every page answers a script, then the engine has a moment to settle its processes.
        for (auto *view : views)
            view->evaluateJavaScriptAndWait(QStringLiteral("document.body.offsetHeight"));
        QTimer::singleShot(1000, [&] {
            const QList<qint64> tree = processTree(QCoreApplication::applicationPid());
            qint64 total = 0;
            for (qint64 pid : tree)
                total += pssKiB(pid);
            std::printf("answer pss %lld processes %lld\n", static_cast<long long>(total), static_cast<long long>(tree.size()));
            std::fflush(stdout);
            for (auto *view : views)
                view->setDelegate(nullptr);
            QCoreApplication::exit(0);
        });
    });
    poll.start(20);
    QTimer::singleShot(60000, [] { QCoreApplication::exit(5); });
    return application.exec();
}

// ---- the parent ----

std::unique_ptr<testsupport::SandboxProcess> sandbox;
std::map<std::string, std::vector<double>> timings;
QString program;
QString barePageProgram;
std::unique_ptr<QTemporaryDir> barePageFolder;

QStringList backEndArguments(int port)
{
    QStringList arguments{QStringLiteral("--ca-file"), testsupport::SandboxProcess::caFile()};
    for (const QString &host : svk::PlatformSettings::webEngine().interceptedHosts)
        arguments << QStringLiteral("--connect-to") << QStringLiteral("%1:443:127.0.0.1:%2").arg(host).arg(port);
    return arguments;
}

QProcessEnvironment environmentWithHome(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    return environment;
}

// Starts a child and returns the milliseconds until it gave its answer (negative: it did not), and
// the answer without its "answer " (the lines before it are the child's logs, and are skipped).
double runChild(const QStringList &arguments, const QString &home, QByteArray *line = nullptr,
                const QString &childProgram = program)
{
    QProcess child;
    child.setProcessEnvironment(environmentWithHome(home));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    child.start(childProgram, arguments);
    double elapsed = -1;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
        if (child.canReadLine()) {
            const QByteArray read = child.readLine().trimmed();
            if (!read.startsWith("answer "))
                continue;
            elapsed = double(timer.nsecsElapsed()) / 1e6;
            if (line)
                *line = read.mid(7);
            break;
        }
        if (child.state() == QProcess::NotRunning)
            break;
        child.waitForReadyRead(100);
        if (timer.elapsed() > 60000)
            break;
    }
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished();
    }
    return elapsed;
}

// A first card's start: timed once the child answered that its page was painted.
void recordRun(benchmark::State &state, const std::string &mode, double milliseconds, const QByteArray &line)
{
    if (milliseconds < 0 || line != "painted 200") {
        state.SkipWithError("the first card did not load");
        return;
    }
    state.SetIterationTime(milliseconds / 1000);
    timings[mode].push_back(milliseconds);
}

void BM_FirstCardFromSandbox(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir home; // a first start: nothing cached
        QByteArray line;
        const double elapsed =
            runChild(QStringList{"--child", "first-card"} + backEndArguments(sandbox->port()), home.path(), &line);
        recordRun(state, "sandbox", elapsed, line);
    }
}

// A local page of about a card's weight for the bare engine: text, a styled block and an inline
// image, nothing fetched.
QString writeBarePage(const QString &folder)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                                  "content=\"width=device-width\"><style>body{font-family:sans-serif;margin:16px}"
                                  ".card{border-radius:12px;background:#e8eef6;padding:16px}</style></head><body>"
                                  "<div class=\"card\"><h1>Kort</h1>");
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("<p>Avsnitt %1 med litt tekst, som et kort har.</p>").arg(i);
    html += QStringLiteral("<svg width=\"120\" height=\"120\"><circle cx=\"60\" cy=\"60\" r=\"50\" fill=\"#2a5caa\"/></svg>"
                           "</div></body></html>");
    const QString path = folder + QStringLiteral("/card.html");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0)
        return {};
    return path;
}

void BM_FirstCardFromCache(benchmark::State &state)
{
    QTemporaryDir home;
    QTemporaryDir bareHome;
    // Starts online fill the response cache: the first after an installation, and the second,
    // which clears old public pages once and then caches them again. Then the back end is
    // unreachable (a closed port). The bare engine's profile is made by one start before.
    for (int start = 0; start < 2; ++start)
        runChild(QStringList{"--child", "first-card"} + backEndArguments(sandbox->port()), home.path());
    const QString barePage = writeBarePage(barePageFolder->path());
    runChild(QStringList{barePage}, bareHome.path(), nullptr, barePageProgram);
    for (auto _ : state) {
        QByteArray line;
        const double elapsed = runChild(QStringList{"--child", "first-card"} + backEndArguments(1), home.path(), &line);
        recordRun(state, "cache", elapsed, line);
        const double bare = runChild(QStringList{barePage}, bareHome.path(), &line, barePageProgram);
        if (bare < 0 || line != "painted 200")
            state.SkipWithError("the bare engine did not paint its page");
        else
            timings["bare"].push_back(bare);
    }
}

// The carousel's card opened by a tap, then, back on the carousel, opened again at once (as its
// pages load again): from each tap until the card's page has loaded, in one start of the app.
void BM_CardOpenedTwice(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir home;
        QByteArray line;
        runChild(QStringList{"--child", "reopen"} + backEndArguments(sandbox->port()), home.path(), &line);
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 3 || words.at(0) != "opened") {
            state.SkipWithError("the card did not open twice");
            break;
        }
        const double first = words.at(1).toDouble();
        const double again = words.at(2).toDouble();
        state.SetIterationTime((first + again) / 1000);
        timings["open-first"].push_back(first);
        timings["open-again"].push_back(again);
    }
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

long long memoryRun(int count, bool shared, long long *processes)
{
    QTemporaryDir home;
    QByteArray line;
    QStringList arguments{"--child", "memory", QString::number(count), shared ? "shared" : "separate"};
    runChild(arguments + backEndArguments(sandbox->port()), home.path(), &line);
    const QList<QByteArray> words = line.split(' ');
    if (words.size() < 4 || words.at(0) != "pss")
        return -1;
    *processes = words.at(3).toLongLong();
    return words.at(1).toLongLong();
}

} // namespace

BENCHMARK(BM_FirstCardFromSandbox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstCardFromCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CardOpenedTwice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.size() > 2 && arguments.at(1) == QLatin1String("--child")) {
        if (arguments.at(2) == QLatin1String("first-card"))
            return firstCardChild(argc, argv, arguments);
        if (arguments.at(2) == QLatin1String("reopen"))
            return reopenChild(argc, argv, arguments);
        if (arguments.at(2) == QLatin1String("memory") && arguments.size() > 4)
            return memoryChild(argc, argv, arguments, arguments.at(3).toInt(), arguments.at(4) == QLatin1String("shared"));
        return 2;
    }

    QCoreApplication application(argc, argv);
    program = QCoreApplication::applicationFilePath();
    barePageProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/deck_bare_page");
    barePageFolder = std::make_unique<QTemporaryDir>();
    sandbox = std::make_unique<testsupport::SandboxProcess>();
    if (!sandbox->isRunning()) {
        std::fprintf(stderr, "bench_deck: the sandbox did not start (SVK_SANDBOX, SVK_SANDBOX_CA_DIR)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    bool ran = svkbench::runBenchmarks();
    benchmark::Shutdown();

    svkbench::summaryBuild("bench_deck");
    for (const char *mode : {"sandbox", "cache"}) {
        const auto &values = timings[mode];
        if (!values.empty())
            std::printf("first card painted, pages from the %s: median %.0f ms, p90 %.0f ms (%zu runs)\n", mode,
                        percentile(values, 0.5), percentile(values, 0.9), values.size());
    }
    const auto &bare = timings["bare"];
    if (!bare.empty())
        std::printf("bare engine, one local page painted: median %.0f ms, p90 %.0f ms (%zu runs)\n", percentile(bare, 0.5),
                    percentile(bare, 0.9), bare.size());
    if (!timings["sandbox"].empty()) {
        const auto &values = timings["sandbox"];
        svkbench::summary("first card painted, pages from the sandbox",
                          svkbench::format("median %.0f ms, p90 %.0f ms", percentile(values, 0.5), percentile(values, 0.9)));
    }
    if (!bare.empty())
        svkbench::summary("bare engine's first paint (the floor)",
                          svkbench::format("median %.0f ms, p90 %.0f ms", percentile(bare, 0.5), percentile(bare, 0.9)));
    if (!timings["cache"].empty()) {
        const auto &values = timings["cache"];
        const double median = percentile(values, 0.5);
        svkbench::summary("first card painted, pages from the response cache",
                          svkbench::format("median %.0f ms, p90 %.0f ms", median, percentile(values, 0.9)),
                          "<= 400 ms median (quiet machine)", median <= 400);
        if (!bare.empty()) {
            const double ratio = median / percentile(bare, 0.5);
            svkbench::summary("first card from the cache / bare engine", svkbench::format("%.2fx (medians)", ratio), "<= 1.2x",
                              ratio <= 1.2);
        }
    }
    if (!timings["open-first"].empty() && !timings["open-again"].empty()) {
        const auto &first = timings["open-first"];
        const auto &again = timings["open-again"];
        std::printf("card opened, tap to page loaded: first median %.0f ms, p90 %.0f ms; again median %.0f ms, p90 %.0f ms "
                    "(%zu runs)\n",
                    percentile(first, 0.5), percentile(first, 0.9), percentile(again, 0.5), percentile(again, 0.9), first.size());
        svkbench::summary("card opened from the carousel, first",
                          svkbench::format("median %.0f ms, p90 %.0f ms", percentile(first, 0.5), percentile(first, 0.9)));
        const double ratio = percentile(again, 0.5) / percentile(first, 0.5);
        svkbench::summary("card opened again at once, after back",
                          svkbench::format("median %.0f ms, p90 %.0f ms (%.2fx the first)", percentile(again, 0.5),
                                           percentile(again, 0.9), ratio),
                          "<= 1.2x the first (medians)", ratio <= 1.2);
    }
    for (bool shared : {true, false}) {
        long long processesOne = 0, processesFive = 0;
        const long long one = memoryRun(1, shared, &processesOne);
        const long long five = memoryRun(5, shared, &processesFive);
        if (one <= 0 || five <= 0) {
            std::fprintf(stderr, "bench_deck: the pages side by side (%s renderers) gave no memory figure\n",
                         shared ? "shared" : "separate");
            ran = false;
            continue;
        }
        std::printf("memory (PSS, %s renderers): 1 card %.1f MiB in %lld processes, 5 cards %.1f MiB in %lld "
                    "processes, %.1f MiB per extra card\n",
                    shared ? "shared per site" : "one per view", one / 1024.0, processesOne, five / 1024.0,
                    processesFive, (five - one) / 4.0 / 1024.0);
    }
    sandbox.reset();
    return ran ? 0 : 1;
}
