/*
 * Registers two travel demo screens, both built on a made-up travel risk and the shared demo
 * claim. The chat screen installs the travel flow and lets the framework choose the event store
 * for the risk. The emergency screen skips the chat: it starts a report, runs the command that the
 * chat's choice would run, fills in the search result and injects the matching event into the
 * list.
 */
#include "app/demo/TravelDemoScreens.h"

#include "app/demo/DemoClaim.h"
#include "app/demo/ScreenRegistry.h"

#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/DemoMockData.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"
#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/travel/TIIntroChatEventStore.h"
#include "ClaimKit/travel/TIIntroCommandProviderStore.h"
#include "ClaimKit/travel/TIIntroContentProviderStore.h"
#include "ClaimKit/travel/TravelFlow.h"
#include "ClaimKit/ui/chat/ChatViewController.h"
#include "ClaimKit/ui/travel/EmergencyServiceListViewController.h"

#include <platform/ui/NavigationController.h>

namespace svk {

namespace {

// A travel risk as the insurance list would hand it over, of a customer named Kari; it lives in
// the framework's context only and is never saved.
std::shared_ptr<ck::TIRisc> demoTravelRisc()
{
    // The three objects are created in the same context and linked from risk to insurance to
    // customer, so code that holds the risk can reach the customer's name and phone number.
    auto context = ck::DataManager::sharedManager().managedObjectContext();
    auto risc = ck::TIRisc::create(context);
    risc->setValue(QStringLiteral("productRiscNumber"), QStringLiteral("1884"));
    risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("72380952"));
    risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("83027466"));
    auto customer = ck::Customer::create(context);
    customer->setValue(QStringLiteral("partyReference"), QStringLiteral("P-4471920"));
    customer->setValue(QStringLiteral("firstName"), QStringLiteral("Kari"));
    customer->setValue(QStringLiteral("mobilPhoneNumber"), QStringLiteral("+4791234567"));
    auto insurance = ck::Insurance::create(context);
    // Links to other objects are set with setObject, plain values with setValue.
    insurance->setObject(QStringLiteral("customer"), customer);
    risc->setObject(QStringLiteral("insurance"), insurance);
    return risc;
}

std::unique_ptr<platform::ViewController> makeTravelChat()
{
    // Installed before the event store is requested below, so the travel flow is in place when the
    // store for this risk is chosen.
    ck::installTravelFlow();
    auto risc = demoTravelRisc();
    auto chat = std::make_unique<ck::ChatViewController>(demoClaim());
    chat->setTitle(QStringLiteral("Meld skade"));
    // The same risk and the same claim go to the chat and to its store; with different ones, the
    // answers and the report could part ways.
    chat->prepare(risc, ck::ChatEventStoreController::eventStore(risc, demoClaim()));
    return std::make_unique<platform::NavigationController>(std::move(chat));
}

// The list as the chat opens it after "Vis alle i nærheten": a travel report looking for
// hospitals, with the demo search's answer.
std::unique_ptr<platform::ViewController> makeEmergencyServices()
{
    // Has to come first: the command and the report lookup below both work on the claim's current
    // report.
    demoClaim().prepareForCreatingReport(demoTravelRisc());
    ck::ButtonInputAction emergencyHelp;
    // Run directly with empty input and no follow-up, as no chat is there to react; the completion
    // is ignored.
    ck::TIIntroCommandProviderStore::TopLevelActionCommandProvider(demoClaim())
        .execute(emergencyHelp, {}, nullptr, [](bool, ck::OptionalError) {});
    auto report = ck::travelReportOf(demoClaim().currentReport());
    // The type number 14 is used here and in the mock search below. Change both together, or the
    // heading type and the listed services will not match.
    report->selectedEmergencyServiceType = ck::ProviderType(14, QStringLiteral("Sykehus"));
    // Stands in for the search: the mock JSON is turned into the same list type that the report
    // keeps its services in.
    report->fetchedEmergencyServices = ck::TIEmergencyService::listFromJSON(ck::DemoMockData::mockFetchedEmergencyProviders(14));
    const ck::TIIntroContentProviderStore providers(demoClaim());
    // The event is picked by its id from the intro store and given its content provider after the
    // report has been filled, so the provider has the type and the services to work from.
    auto event = std::make_shared<ck::TIIntroChatEventStore>(demoClaim())
                     ->event(QStringLiteral("q5-a2-fq1"))
                     ->attachingContentProvider(&providers);
    auto list = std::make_unique<ck::EmergencyServiceListViewController>(demoClaim());
    list->inject(event);
    return std::make_unique<platform::NavigationController>(std::move(list));
}

} // namespace

void addTravelDemoScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("travel"), QStringLiteral("the travel chat with emergency help for a demo travel risk (demo mode)"),
                 makeTravelChat);
    registry.add(QStringLiteral("emergency-services"),
                 QStringLiteral("the emergency services' map and list with the demo hospitals"), makeEmergencyServices);
}

} // namespace svk
