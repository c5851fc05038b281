/*
 * Starts content preparation on a background queue for several events of two travel stores and
 * checks that each provider answers exactly once, on the main thread. The report with its chosen
 * service is set up first, since the providers draw on it.
 */
#include "TravelTestSupport.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/RE1000ChatEventStore.h"
#include "ClaimKit/travel/TIIntroContentProviderStore.h"

#include <platform/dispatch/Dispatch.h>

#include <QThread>

#include <atomic>

using namespace ck;
using traveltest::TravelTest;

// The chat prepares content on a global queue; the report, the stored customer and the location
// belong to the main thread, so the providers read them there and answer from there.
TEST_F(TravelTest, ContentPreparedOffTheMainThreadReadsTheReportOnIt)
{
    auto report = startEmergencyHelp();
    report->selectedEmergencyServiceType = ProviderType(10, "Lege");
    report->selectedEmergencyService = traveltest::service("Hospiten Roca", 27.7595, -15.5687);
    QThread *main = QThread::currentThread();
    IncidentReporter &claim = IncidentReporter::currentReporter();
    // "q1" appears twice because each of the two stores has its own event with that id.
    const std::pair<QString, std::shared_ptr<EmbedableContentProviderStore>> cases[] = {
        {"q1", std::make_shared<TIIntroContentProviderStore>(claim)},     {"q4-fq1", std::make_shared<TIIntroContentProviderStore>(claim)},
        {"q5", std::make_shared<TIIntroContentProviderStore>(claim)},     {"q5-a2-fq1", std::make_shared<TIIntroContentProviderStore>(claim)},
        {"q6", std::make_shared<TIIntroContentProviderStore>(claim)},     {"q1", std::make_shared<RE1000ContentProviderStore>(claim)},
    };
    for (const auto &[eventId, store] : cases) {
        auto provider = store->embedableContentProvider(eventId);
        ASSERT_TRUE(provider) << qPrintable(eventId);
        std::atomic<int> completions = 0;
        std::atomic<bool> onMain = false;
        // The provider is captured by value so that it lives as long as the queued work; the
        // counters are captured by reference and must outlive the callback.
        platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [&, provider] {
            provider->prepareContent([&](EmbedableContentPtr, OptionalError) {
                onMain = QThread::currentThread() == main;
                ++completions;
            });
        });
        // The wait keeps the main thread's event loop running; blocking it here would keep work
        // posted to that thread from being run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return completions > 0; }, kWaitMs)) << qPrintable(eventId);
        EXPECT_TRUE(onMain) << qPrintable(eventId);
        EXPECT_EQ(completions, 1) << qPrintable(eventId);
    }
}
