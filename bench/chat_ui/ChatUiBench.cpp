// The chat table with 1 000 bubbles of mixed lengths, offscreen in the phone's window size: the time
// to append each row, the time per frame of a scroll from top to bottom in steps of one screen, and
// the process's memory and widget count with all rows in the chat.
#include "ClaimKit/chat/ChatEvent.h"
#include "bench/support/RunBenchmarks.h"
#include "bench/support/Summary.h"
#include "ClaimKit/ui/chat/ChatTableViewViewModel.h"
#include "ClaimKit/ui/chat/ChatTableViewViewModelDelegate.h"
#include "ClaimKit/ui/kit/UiClock.h"
#include "ClaimKit/ui/entry/ClaimKitScreens.h"
#include "platform/ui/TableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int kRows = 1000;

// Typing pauses never come: every bubble is shown at once, as when a chat is shown again.
class StillClock final : public ck::UiClock {
public:
    double now() const override { return 0; }
    void after(double, std::function<void()>) override {}
};

// The chat screen's side, without the chat going on.
class QuietScreen final : public ck::ChatTableViewViewModelDelegate {
public:
    explicit QuietScreen(platform::TableView &table) : m_table(table) {}
    void chatTableViewViewModelDidFinishDisplaying(ck::ChatTableViewViewModel &, const ck::ChatEventPtr &, QWidget *) override {}
    void chatTableViewViewModelDidSelectAction(ck::ChatTableViewViewModel &, const ck::ChatEventActionPtr &, const QVariant &) override {}
    void chatTableViewViewModelNeedsUpdatedHeighForCell(ck::ChatTableViewViewModel &, QWidget *) override {}
    void chatTableViewViewModelFailedToPrepareContentFor(ck::ChatTableViewViewModel &, const ck::ChatEventPtr &,
                                                         const ck::AnyError &) override {}
    std::optional<platform::IndexPath> indexPathFor(QWidget *cell) override { return m_table.indexPathForCell(cell); }

private:
    platform::TableView &m_table;
};

// Bubble i: operator messages and customer answers in turn, from one word to a long paragraph.
ck::ChatEventPtr bubble(int i)
{
    static const QStringList words = QStringLiteral(
        "skaden skjedde i går da bilen sto parkert utenfor butikken og noen rygget inn i den uten å stoppe")
                                         .split(u' ');
    const int length = 1 + (i * 37) % 60;
    QStringList text;
    for (int w = 0; w < length; ++w)
        text << words[(i + w) % words.size()];
    std::shared_ptr<ck::ChatEvent> event;
    if (i % 2 == 0) {
        event = std::make_shared<ck::ChatEvent>();
        event->id = QStringLiteral("bot-%1").arg(i);
        event->messageLines = {text.join(u' ')};
        if (i % 6 == 0)
            event->messageLines << QStringLiteral("Stemmer det?");
        event->contentIdentifier = QStringLiteral("SMSContentView");
    } else {
        event = ck::ChatEvent::answerBubble({text.mid(0, 1 + length / 4).join(u' ')}, QStringLiteral("answer-%1").arg(i));
    }
    event->isDisplayedOnce = true;
    return event;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(std::min<double>(double(values.size() - 1), p * double(values.size() - 1) + 0.5));
    return values[index];
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Chat {
    Chat()
    {
        ck::installClaimKitScreens();
        ck::UiClock::install(std::make_shared<StillClock>());
        window.resize(390, 844);
        table = new platform::TableView(&window);
        table->setGeometry(0, 0, 390, 844);
        window.show();
        model.setDelegate(&screen);
        model.connectTo(table);
    }
    ~Chat() { ck::UiClock::install(nullptr); }

    QWidget window;
    platform::TableView *table;
    ck::ChatTableViewViewModel model;
    QuietScreen screen{*table};
};

std::vector<double> allFrameMs; // every repetition's scroll frames, for the summary

void BM_ChatOfAThousandBubbles(benchmark::State &state)
{
    for (auto _ : state) {
        Chat chat;
        const double memoryBefore = residentMegabytes();
        std::vector<double> appendMs;
        QElapsedTimer timer;
        for (int i = 0; i < kRows; ++i) {
            const ck::ChatEventPtr event = bubble(i);
            timer.start();
            chat.model.append(event, chat.table);
            chat.table->layoutIfNeeded();
            appendMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            // The scroll to the new row runs between appends, as between two messages, and the
            // content views that reused cells dropped are deleted as the event loop would.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The new rows' heights are in; lay the table out once with all of them.
        chat.table->beginUpdates();
        chat.table->endUpdates();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // From the top to the bottom, one screen at a time: lay out and paint each frame.
        std::vector<double> frameMs;
        const qreal screen = chat.table->viewport()->height();
        const qreal bottom = chat.table->contentSize().height() - screen;
        chat.table->setContentOffset(QPointF(0, 0));
        for (qreal y = 0; y <= bottom + screen - 1; y += screen) {
            timer.start();
            chat.table->setContentOffset(QPointF(0, std::min(y, bottom)));
            chat.table->layoutIfNeeded();
            benchmark::DoNotOptimize(chat.window.grab());
            frameMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }

        state.counters["append_median_ms"] = percentile(appendMs, 0.5);
        state.counters["append_p99_ms"] = percentile(appendMs, 0.99);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        allFrameMs.insert(allFrameMs.end(), frameMs.begin(), frameMs.end());
        state.counters["frame_median_ms"] = percentile(frameMs, 0.5);
        state.counters["frame_p99_ms"] = percentile(frameMs, 0.99);
        state.counters["frames"] = double(frameMs.size());
        state.counters["rss_mb"] = residentMegabytes();
        state.counters["rss_growth_mb"] = residentMegabytes() - memoryBefore;
        state.counters["cell_widgets"] = chat.table->cellWidgetCount();
        state.counters["all_widgets"] = double(QApplication::allWidgets().size());
        state.counters["rows"] = chat.model.elementCount();
    }
}
BENCHMARK(BM_ChatOfAThousandBubbles)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ran = svkbench::runBenchmarks();
    benchmark::Shutdown();
    svkbench::summaryBuild("bench_chat_ui");
    if (!allFrameMs.empty()) {
        const double p99 = percentile(allFrameMs, 0.99);
        svkbench::summary("chat of 1,000 bubbles, scroll frame", svkbench::format("p99 %.1f ms", p99), "p99 <= 16.7 ms",
                          p99 <= 16.7);
    }
    return ran ? 0 : 1;
}
