// Parsing every chat script of the framework, and a headless run of the shared steps from the date
// to the summary in demo mode (no network) with pacing delays of zero.
#include "CustomerDriver.h"
#include "RiscFixtures.h"
#include "SharedStepsStore.h"

#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/chat/ChatEventParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

// Lists the compiled-in JSON resources and keeps only those that parse to an object with a
// top-level "events" key, so other JSON files among the resources never reach the parsing
// benchmark.
QStringList scriptNames()
{
    QStringList names;
    for (const QString &file : QDir(QStringLiteral(":/ClaimKit")).entryList({QStringLiteral("*.json")}, QDir::Files)) {
        // Drops the five characters of ".json", since the parser is given the bare name:
        // "abc.json" becomes "abc".
        const QString name = file.chopped(5);
        if (auto object = ck::ChatEventParser::jsonFromFile(name); object && object->contains(QLatin1String("events")))
            names << name;
    }
    return names;
}

void BM_ParseEveryChatScript(benchmark::State &state)
{
    // Collected before the timed loop, so listing the folder and this first read of each file stay
    // out of the measurement.
    const QStringList names = scriptNames();
    for (auto _ : state) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(ck::ChatEventParser::eventsAndActions<ck::ChatEvent>(name));
    }
    state.counters["scripts"] = double(names.size());
}
BENCHMARK(BM_ParseEveryChatScript)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_HeadlessRunOfTheSharedSteps(benchmark::State &state)
{
    ck::installCarReports();
    auto risc = chattest::RiscFixtures::carRisc();
    for (auto _ : state) {
        ck::IncidentReporter::currentReporter().prepareForCreatingReport(risc);
        ck::ChatController controller(std::make_shared<chattest::SharedStepsStore>());
        chattest::CustomerDriver customer(controller, {"q1-a2", "AR1000", "MV004", "q2-a1", "end-chat-action"},
                                          QDateTime(QDate(2016, 5, 17), QTime(10, 0)), 0.0);
        // The workshop is filled in just before the status card is prepared, because this run has
        // no one to pick it. A missing report, or one that takes no workshop, gives a null cast
        // and is left alone.
        customer.beforePreparing = [](const ck::ChatEventPtr &event) {
            auto *orderable = dynamic_cast<ck::CIPSVWorkshopOrderable *>(
                ck::IncidentReporter::currentReporter().currentReport().get());
            if (orderable && event->id == QStringLiteral("end-of-chat-status-card"))
                orderable->selectedWorkshop = ck::CIPSVWorkshop{"7", "Byens Bilverksted", "Verkstedveien 2", "0580", "Oslo", "22000000"};
        };
        controller.start();
        // Started anew in each iteration, so the ten seconds limit one run and not the whole
        // benchmark.
        QElapsedTimer timeout;
        timeout.start();
        while (!customer.transcript.contains(QStringLiteral("customer: Avslutt")) && !customer.stuck) {
            // Returns at once when nothing is pending, so the time limit below is still checked
            // while the chat is idle.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (timeout.elapsed() > 10000) {
                state.SkipWithError("the run did not reach the end of the summary");
                // Leaving the state loop early is allowed only after SkipWithError.
                return;
            }
        }
        // The wait also ends when the customer is stuck, which must not count as a finished run.
        if (customer.stuck) {
            state.SkipWithError("the run stopped before the summary");
            return;
        }
    }
}
BENCHMARK(BM_HeadlessRunOfTheSharedSteps)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
