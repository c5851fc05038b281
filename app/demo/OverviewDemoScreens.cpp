/*
 * Registers three demo screens of the claim framework. The two insurance screens empty the
 * framework's database and then wrap a DemoHost in a plain host screen, which presents the
 * insurance list once it has appeared; they differ in demo mode and base URL. The status screen
 * needs no host: it opens a chat over a store whose two events already carry their content. The
 * work is done in the factories, so it happens when a screen is made and not when it is
 * registered.
 */
#include "app/demo/OverviewDemoScreens.h"

#include "app/demo/DemoClaim.h"
#include "app/demo/DemoFolders.h"
#include "app/demo/ScreenRegistry.h"

#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/travel/TravelCardData.h"
#include "ClaimKit/ui/chat/ChatViewController.h"
#include "ClaimKit/ui/entry/ClaimKit.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"

#include <platform/ui/NavigationController.h>
#include <platform/ui/ViewController.h>

#include <memory>

namespace svk {

namespace {

// The host app as the overview sees it in these screens: a "Lukk" button, no session, demo mode
// or the sandbox back end under `baseURL`.
class DemoHost final : public ck::ClaimKitFrameworkDelegate {
public:
    // Used in two ways below: demo mode with an empty URL, or demo mode off with the sandbox URL.
    DemoHost(bool demo, QUrl baseURL) : m_demo(demo), m_baseURL(std::move(baseURL)) {}

    std::optional<ck::InsuranceListLeftBarButtonType> insuranceListLeftBarButtonType() override
    {
        return ck::InsuranceListLeftBarButtonType::DismissButton;
    }
    QUrl networkingBaseURL() const override { return m_baseURL; }
    // No session stands behind this host, so it has no authentication headers to give.
    ck::HTTPHeaders networkingAuthenticationHTTPHeaders() const override { return {}; }
    void didUpdateCSRFToken(const QString &) override {}
    void open(const QUrl &) override {}
    // Answers no for each link, in step with open() above, which ignores what it is given.
    bool canOpen(const QUrl &) override { return false; }
    void networkActivityIndicatorVisible(bool) override {}
    bool isDemo() override { return m_demo; }
    ck::ClaimKitEnvironment environment() const override { return ck::ClaimKitEnvironment::Test; }

private:
    bool m_demo;
    QUrl m_baseURL;
};

// A plain screen that hands over to the framework once it is on screen, as the app's card
// detail screen does when a card follows the claim link.
class OverviewHostScreen final : public platform::ViewController {
public:
    explicit OverviewHostScreen(std::shared_ptr<DemoHost> host) : m_host(std::move(host)) {}

    void viewDidAppear(bool animated) override
    {
        platform::ViewController::viewDidAppear(animated);
        // A screen can appear again, for instance when the list presented over it is closed.
        // Without this check the list would then come straight back.
        if (m_presented)
            return;
        // Set before presenting, so that an appearance during the call below cannot present a
        // second list.
        m_presented = true;
        ck::ClaimKit::presentInsuranceList(this, false, m_host);
    }

private:
    // Held here so that the host lives at least as long as this screen, also before the list is
    // presented.
    std::shared_ptr<DemoHost> m_host;
    bool m_presented = false;
};

// Each screen starts from an empty framework database of its own, in a folder that goes with the
// next screen's or at exit (or, should the run be killed, with a later demo run's sweep).
void freshDatabase()
{
    // Static because the data manager goes on using the path after this function returns; a local
    // folder would be deleted at the closing brace.
    static std::unique_ptr<QTemporaryDir> folder;
    // The new folder is made before the assignment deletes the old one, so the two cannot share a
    // path.
    folder = demofolders::make();
    // The data manager is shared between screens, so it is reset before it is pointed at the new
    // folder.
    ck::DataManager::sharedManager().resetDatabase();
    ck::DataManager::sharedManager().setApplicationDocumentsDirectory(folder->path());
}

// Fixed answers for the next-step card, which asks for its values through this interface; nothing
// is looked up in a claim or the database.
class NextStepValues final : public ck::NextStepWorkshopFareStatusCardViewDataSource {
public:
    QString registrationNumber() const override { return QStringLiteral("EL 12345"); }
    QString productName() const override { return QStringLiteral("Vogn Topp"); }
    QString claimNumber() const override { return QStringLiteral("72380951,4"); }
    ck::CIPSVWorkshop workshop() const override
    {
        // Filled by position, so the order here must follow the members of ck::CIPSVWorkshop.
        return {QStringLiteral("7"), QStringLiteral("Byens Bilverksted"), QStringLiteral("Verkstedveien 2"),
                QStringLiteral("0580"), QStringLiteral("Oslo"), QStringLiteral("22000000")};
    }
    bool hasOrderedRental() const override { return true; }
};

// Fixed answers for the travel summary card. Amount and time are ready-made text, the time with a
// decimal comma ("1,6"), so a changed value must be written as it should be read.
class TravelValues final : public ck::TravelInsuranceSummaryCardDataSource {
public:
    QString paymentValue() const override { return QStringLiteral("1460"); }
    QString processingTime() const override { return QStringLiteral("1,6"); }
    bool approved() const override { return true; }
    QString claimNumber() const override { return QStringLiteral("72380952,2"); }
};

// The two status cards, one after the other, with their content already made.
class StatusCardsStore final : public ck::DefaultChatEventStoreType {
public:
    // Builds both events up front. Each set of values goes into a card data object, which is moved
    // into a content object that the event shares.
    StatusCardsStore()
    {
        ck::CarCardData nextStepValues;
        nextStepValues.nextStepCard = std::make_shared<NextStepValues>();
        auto nextStep = card(QStringLiteral("next-step"), QStringLiteral("NextStepWorkshopFareStatusCardView"),
                             std::make_shared<ck::CarCardContent>(std::move(nextStepValues)));
        // Links the first card to the second: this must equal the id given to the summary event
        // below, or the chain from "next-step" to "travel-summary" breaks.
        nextStep->continuingEventId = QStringLiteral("travel-summary");
        ck::TravelCardData travelValues;
        travelValues.summaryCard = std::make_shared<TravelValues>();
        // The list starts with "next-step", the event that names the other as its continuation.
        events = {nextStep, card(QStringLiteral("travel-summary"), QStringLiteral("TravelInsuranceSummaryCardView"),
                                 std::make_shared<ck::TravelCardContent>(std::move(travelValues)))};
    }

private:
    // The view name tells which card is meant and the values fill it, so the two must belong
    // together: car content with the next-step view, travel content with the summary view.
    static std::shared_ptr<ck::ChatEvent> card(const QString &id, const QString &view, ck::EmbedableContentPtr values)
    {
        auto event = std::make_shared<ck::ChatEvent>();
        event->id = id;
        event->presentation = ck::ChatEventPresentationType::StatusCard;
        event->contentIdentifier = view;
        event->embedableContent = std::move(values);
        return event;
    }
};

} // namespace

void addOverviewDemoScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("insurances"), QStringLiteral("the demo customer's insurances and claims (demo mode)"), [] {
        // Runs each time the screen is made, before the host screen exists, so the list does not
        // start from an earlier screen's records.
        freshDatabase();
        return std::make_unique<OverviewHostScreen>(std::make_shared<DemoHost>(true, QUrl()));
    });
    registry.add(QStringLiteral("insurances-empty"),
                 QStringLiteral("the insurance list of a customer without insurances (sandbox back end)"), [] {
                     freshDatabase();
                     // Demo mode is off here, so the host hands out a real base URL; its path
                     // picks the sandbox's answers for a customer without insurances.
                     return std::make_unique<OverviewHostScreen>(std::make_shared<DemoHost>(
                         false, QUrl(QStringLiteral("https://www.solvarkin.test/__sandbox/overview/empty/"))));
                 });
    registry.add(QStringLiteral("claim-status"), QStringLiteral("the next-step and travel summary status cards"), [] {
        auto chat = std::make_unique<ck::ChatViewController>(demoClaim());
        chat->setTitle(QStringLiteral("Meld skade"));
        // No risk is passed, as the cards bring their own values.
        chat->prepare(nullptr, std::make_shared<StatusCardsStore>());
        return std::make_unique<platform::NavigationController>(std::move(chat));
    });
}

} // namespace svk
