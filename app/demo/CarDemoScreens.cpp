/*
 * Registers four car screens, each as a name, a description and a factory. A factory starts the
 * one shared claim with a new demo car and a pair of incident codes, takes a step's event from
 * that step's store and injects it into a new screen inside a navigation controller. The two
 * workshop screens also put demo workshops on the claim's report in between. The claim must be
 * prepared first, because the screens are built on it and the workshops go into its current
 * report.
 */
#include "app/demo/CarDemoScreens.h"

#include "app/demo/DemoClaim.h"
#include "app/demo/DemoRisks.h"
#include "app/demo/ScreenRegistry.h"

#include "ClaimKit/car/AR9000ChatEventStore.h"
#include "ClaimKit/car/AR9100ChatEventStore.h"
#include "ClaimKit/car/CIOrderWorkshopChatEventStore.h"
#include "ClaimKit/car/CIPSVWorkshopReading.h"
#include "ClaimKit/car/OCCDamagedCarChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/DemoMockData.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/ui/car/CarServiceCenterViewController.h"
#include "ClaimKit/ui/car/RoadsideAssistanceViewController.h"
#include "ClaimKit/ui/car/SelectDamageAreaViewController.h"

#include <platform/ui/NavigationController.h>

namespace svk {

namespace {

// A demo car in the framework's context only (never saved), the reporter's claim for `code`.
void prepareDemoClaim(const QString &code, const QString &subCode)
{
    const auto risc = demoCarRisc();
    auto &reporter = demoClaim();
    // The order matters: the report is generated from the registered choices, so the car comes
    // first, then the top-level code, then the sub-level one, and the report last.
    reporter.prepareForCreatingReport(risc);
    reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::topLevel(code));
    reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::subLevel(subCode, QString(), QStringLiteral("DEMO")));
    reporter.generateReportFromIncidentPickerChoices();
}

// The event of a car step as the chat hands it to its screen: with its content provider.
ck::ChatEventPtr eventOf(const ck::DefaultChatEventStoreType &store, const QString &id)
{
    auto event = store.event(id);
    // The store may give no event for an id, or have no provider store; the event is then returned
    // as it came, null included.
    if (event && store.embedableContentProviderStore)
        event->embedableContentProvider = store.embedableContentProviderStore->embedableContentProvider(id);
    return event;
}

template <typename Screen>
std::unique_ptr<platform::ViewController> modal(const ck::ChatEventPtr &event)
{
    // Screen must be constructible from the claim and have inject(). The event goes in before the
    // move below, which leaves `screen` empty.
    auto screen = std::make_unique<Screen>(demoClaim());
    screen->inject(event);
    return std::make_unique<platform::NavigationController>(std::move(screen));
}

std::vector<ck::CIPSVWorkshop> demoWorkshops(const QJsonArray &list)
{
    return ck::cipsvreading::workshops(list);
}

} // namespace

void addCarDemoScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("car-damage"), QStringLiteral("where on the car the damage is (damaged-car photo step)"), [] {
        prepareDemoClaim(QStringLiteral("AR2000"), QStringLiteral("MV020"));
        // The store is a temporary that lives until the whole return expression is done, so it is
        // still there while the event is injected.
        return modal<ck::SelectDamageAreaViewController>(
            eventOf(ck::OCCDamagedCarChatEventStore(demoClaim()), QStringLiteral("q1-a1-fq1")));
    });
    registry.add(QStringLiteral("car-glass"), QStringLiteral("glass workshops near the customer, map and list (demo data)"), [] {
        prepareDemoClaim(QStringLiteral("AR9000"), QStringLiteral("MV060"));
        auto &glass = *demoClaim().currentReport()->carReport()->glassReport();
        // The list is on the report before the event and the screen are made, so both start from a
        // filled report.
        glass.fetchedWorkshops = demoWorkshops(ck::DemoMockData::requiredArrayOfObjects(QStringLiteral("GlassWorkshopsResponse")));
        return modal<ck::CarServiceCenterViewController>(
            eventOf(ck::AR9000ChatEventStore(demoClaim()), QStringLiteral("q2-a2-fq1")));
    });
    registry.add(QStringLiteral("car-roadside"), QStringLiteral("roadside assistance ordered from the car chat"), [] {
        prepareDemoClaim(QStringLiteral("AR9100"), QStringLiteral("MV050"));
        return modal<ck::RoadsideAssistanceViewController>(eventOf(ck::AR9100ChatEventStore(), QStringLiteral("q1-a1-fq1")));
    });
    registry.add(QStringLiteral("workshops"), QStringLiteral("the workshops of a workshop order, map and list (demo data)"), [] {
        prepareDemoClaim(QStringLiteral("AR2000"), QStringLiteral("MV020"));
        auto &order = *demoClaim().currentReport()->carReport()->workshopOrderable();
        // Here the workshops are nested in a larger answer. A missing or differently typed
        // "workshops" value would turn into an empty array, and so an empty list.
        order.fetchedWorkshops = demoWorkshops(ck::DemoMockData::requiredObject(QStringLiteral("CreatePSVCaseResponse"))
                                                   .value(QStringLiteral("workshops"))
                                                   .toArray());
        return modal<ck::CarServiceCenterViewController>(
            eventOf(ck::CIOrderWorkshopChatEventStore(demoClaim()), QStringLiteral("q3-a2-fq1")));
    });
}

} // namespace svk
