#include "app/demo/CalculatorDemoScreens.h"

#include "app/demo/DemoClaim.h"
#include "app/demo/ScreenRegistry.h"

#include "ClaimKit/calculator/ClaimCalculatorChatEventStore.h"
#include "ClaimKit/chat/CompoundChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/SummaryChatEventStore.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"
#include "ClaimKit/ui/chat/ChatViewController.h"

#include <platform/ui/NavigationController.h>

namespace svk {

namespace {

// The travel chat from the calculator step on: the expenses, then the summary.
class CalculatorDemoSteps final : public ck::CompoundChatEventStore {
public:
    CalculatorDemoSteps()
        : CompoundChatEventStore({std::make_shared<ck::ClaimCalculatorChatEventStore>(demoClaim()),
                                  std::make_shared<ck::SummaryChatEventStore>(demoClaim())})
    {
    }
};

// A travel risk as the insurance list would hand it over; it lives in the framework's context only
// and is never saved.
std::shared_ptr<ck::TIRisc> demoTravelRisc()
{
    auto context = ck::DataManager::sharedManager().managedObjectContext();
    auto risc = ck::TIRisc::create(context);
    risc->setValue(QStringLiteral("productRiscNumber"), QStringLiteral("4370"));
    risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("72380952"));
    risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("83027466"));
    auto customer = ck::Customer::create(context);
    customer->setValue(QStringLiteral("partyReference"), QStringLiteral("P-100"));
    auto insurance = ck::Insurance::create(context);
    insurance->setObject(QStringLiteral("customer"), customer);
    risc->setObject(QStringLiteral("insurance"), insurance);
    return risc;
}

// The steps before the calculator, as the customer left them: a doctor's visit, the claim created
// from the demo data (which answers at once).
void fileDemoTravelClaim()
{
    ck::IncidentReporter &reporter = demoClaim();
    reporter.registerIncidentDate(QDateTime::currentDateTime());
    reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::topLevel(QStringLiteral("RE1000")));
    reporter.registerIncidentPickerChoice(
        ck::IncidentPickerChoice::subLevel(QStringLiteral("RE110"), QStringLiteral("PG-RE110"), QStringLiteral("SYKDOM")));
    if (reporter.generateReportFromIncidentPickerChoices())
        return;
    reporter.currentReport()->createIncident(reporter, [](bool, ck::OptionalError) {});
}

std::unique_ptr<platform::ViewController> makeCalculatorDemoScreen()
{
    auto chat = std::make_unique<ck::ChatViewController>(demoClaim());
    chat->setTitle(QStringLiteral("Meld skade"));
    chat->prepare(demoTravelRisc(), std::make_shared<CalculatorDemoSteps>());
    // After prepare (which starts a new claim for the risk), before the chat starts on first show.
    fileDemoTravelClaim();
    return std::make_unique<platform::NavigationController>(std::move(chat));
}

} // namespace

void addCalculatorDemoScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("calculator"),
                 QStringLiteral("a travel claim at its calculator step: the expenses of a doctor's visit abroad (demo mode)"),
                 makeCalculatorDemoScreen);
}

} // namespace svk
