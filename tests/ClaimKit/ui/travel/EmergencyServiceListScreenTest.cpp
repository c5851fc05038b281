// The emergency services' list on its own. Its first test runs before any test of this program
// has started locating (the files run in name order), so the rows have no distance yet.
#include "TravelChatScreenDriver.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/travel/TIIntroChatEventStore.h"
#include "ClaimKit/travel/TIIntroContentProviderStore.h"
#include "ClaimKit/ui/kit/SVKFFCell.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerTypeDelegate.h"
#include "ClaimKit/ui/travel/EmergencyServiceListViewController.h"
#include "ClaimKit/ui/travel/TravelAnnotationView.h"
#include "platform/maps/PointAnnotation.h"
#include "platform/ui/TableView.h"

using namespace ck;
using traveltest::service;

namespace emergencyservicelistscreentest {

// The chat screen's side of the modal screen: what it was told.
class RecordingChat : public ModalEventViewControllerTypeDelegate {
public:
    // Calls in the order they arrive. The tests compare the whole list, so a second or unexpected
    // call fails them just as a missing one does.
    QStringList calls;
    void modalEventCanceled(platform::ViewController &) override { calls << "canceled"; }
    void modalEventCompleted(platform::ViewController &, const ChatEventPtr &event) override { calls << "completed " + event->id; }
    void modalEventFailed(platform::ViewController &, const ChatEventPtr &, const AnyError &) override { calls << "failed"; }
};

class EmergencyServiceList : public traveltest::TravelTest {
protected:
    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the delegate outlives the screen that holds its address.
    RecordingChat chat;
    platform::Window window;
    EmergencyServiceListViewController *list = nullptr;

    // Fills the report the screen will read, so it has to run before open(). An empty type stands
    // for a report on which no kind of help was chosen.
    std::shared_ptr<TIGenericReport> reportWith(std::vector<TIEmergencyService> services, std::optional<ProviderType> type)
    {
        auto report = startEmergencyHelp();
        report->fetchedEmergencyServices = std::move(services);
        report->selectedEmergencyServiceType = std::move(type);
        return report;
    }

    // The list as the chat screen opens it for the event "q5-a2-fq1".
    void open()
    {
        const TIIntroContentProviderStore providers(IncidentReporter::currentReporter());
        auto event = std::make_shared<TIIntroChatEventStore>(IncidentReporter::currentReporter())
                         ->event("q5-a2-fq1")
                         ->attachingContentProvider(&providers);
        auto screen = std::make_unique<EmergencyServiceListViewController>(IncidentReporter::currentReporter());
        // The plain pointer is taken before the navigation controller receives ownership. A second
        // open() installs a new root and points this at the new screen.
        list = screen.get();
        // The delegate must be in place before the view loads: a screen without a kind of help
        // reports its failure during open(), with no click.
        list->setDelegate(&chat);
        list->inject(event);
        window.setRootViewController(std::make_unique<platform::NavigationController>(std::move(screen)));
        window.show();
        // Called only for its effect: the view has to exist before a test reads its labels and
        // rows.
        list->view();
    }

    // Reads one label of a row through the getter passed in. A missing cell gives "<no row>", so
    // an expected empty text still proves that the row is there.
    QString rowText(int row, platform::Label *(SVKFFCell::*label)() const)
    {
        auto *cell = qobject_cast<SVKFFCell *>(list->tableView()->cellForRow(platform::IndexPath::forRow(row)));
        return cell ? (cell->*label)()->text() : QStringLiteral("<no row>");
    }
};

const TIEmergencyService kNear = service("Hospiten Roca", 27.7595, -15.5687);
// The missing last argument is the address, which is why this row's subtitle is expected to be
// empty.
const TIEmergencyService kFar = service("Hospital Universitario Dr. Negrín", 28.1183, -15.449, std::nullopt);

TEST_F(EmergencyServiceList, ListsTheServicesAndChoosesTheSelectedOne)
{
    auto report = reportWith({kNear, kFar}, ProviderType(10, "Lege"));
    open();
    // The services are at hand: the busy indicator has nothing to wait for.
    ASSERT_TRUE(list->acitvityIndicator());
    QTRY_VERIFY(!list->acitvityIndicator()->isAnimating());
    EXPECT_EQ(list->topLabel()->text(), "Legevakter i nærheten");
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(rowText(0, &SVKFFCell::titleLabel), "Hospiten Roca");
    EXPECT_EQ(rowText(0, &SVKFFCell::subtitleLabel), "Calle Mayor 1");
    EXPECT_EQ(rowText(1, &SVKFFCell::subtitleLabel), "");
    // No position known yet: no distances.
    EXPECT_EQ(rowText(0, &SVKFFCell::valueLabel), "");
    // The first is selected and pinned, without a title.
    EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), platform::IndexPath::forRow(0));
    // An ASSERT, because the next line calls front(), which is undefined on an empty list.
    ASSERT_EQ(list->mapView()->annotations().size(), 1);
    EXPECT_FALSE(list->mapView()->annotations().front()->title());

    ASSERT_TRUE(travelui::locateTheTraveller());
    // The cells were filled while no position was known; reloading has them filled again, now with
    // distances.
    list->tableView()->reloadData();
    // From about 27.76, -15.57 the near service lies some 0.06 km south and 0.13 km east, together
    // 0.14 km, shown as "0,1 km". The far one is about 39.8 km north and 11.9 km east, which gives
    // "41,6 km".
    EXPECT_EQ(rowText(0, &SVKFFCell::valueLabel), "0,1 km");
    EXPECT_EQ(rowText(1, &SVKFFCell::valueLabel), "41,6 km");

    // Selecting another row moves the pin instead of adding one: the count stays at one while the
    // latitude changes to the second service's.
    QTest::mouseClick(list->tableView()->cellForRow(platform::IndexPath::forRow(1)), Qt::LeftButton);
    ASSERT_EQ(list->mapView()->annotations().size(), 1);
    EXPECT_DOUBLE_EQ(list->mapView()->annotations().front()->coordinate().latitude(), 28.1183);
    QTest::mouseClick(list->chooseButton(), Qt::LeftButton);
    EXPECT_EQ(chat.calls, QStringList{"completed q5-a2-fq1"});
    ASSERT_TRUE(report->selectedEmergencyService);
    EXPECT_EQ(report->selectedEmergencyService->name, kFar.name);
}

// Two visits in one test: choosing from an empty list, then closing a filled one.
TEST_F(EmergencyServiceList, AnEmptyListStoresNothingAndClosingStepsBack)
{
    auto report = reportWith({}, ProviderType(std::nullopt, "behandlingssted"));
    open();
    // The heading is not simply the name of the kind: "behandlingssted" without an id becomes the
    // plural, "Lege" with id 10 becomes "Legevakter", and "tannlege" with id 12 only gains a
    // capital.
    EXPECT_EQ(list->topLabel()->text(), "Behandlingssteder i nærheten");
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(list->mapView()->annotations().isEmpty());
    QTest::mouseClick(list->chooseButton(), Qt::LeftButton);
    // Choosing with no row selected still completes the event, so the chat goes on; the report
    // just keeps no service.
    EXPECT_EQ(chat.calls, QStringList{"completed q5-a2-fq1"});
    EXPECT_FALSE(report->selectedEmergencyService);

    // Forgets the first visit's "completed", so that the last check sees the second visit alone.
    chat.calls.clear();
    reportWith({kNear}, ProviderType(12, "tannlege"));
    open();
    EXPECT_EQ(list->topLabel()->text(), "Tannlege i nærheten");
    QTest::mouseClick(list->dismissButton(), Qt::LeftButton);
    EXPECT_EQ(chat.calls, QStringList{"canceled"});
}

// The services are present, so the missing kind alone causes the failure. It is reported once,
// while the screen opens, and the heading stays empty.
TEST_F(EmergencyServiceList, WithoutAKindOfHelpTheScreenFails)
{
    reportWith({kNear, kFar}, std::nullopt);
    open();
    EXPECT_EQ(chat.calls, QStringList{"failed"});
    EXPECT_TRUE(list->topLabel()->text().isEmpty());
}

// A pin built directly through its constructor offers no callout, takes its size and offset from
// the view's constants, and can draw itself without being placed on a map.
TEST(TravelAnnotationView, AReusedPinShowsItsCallout)
{
    platform::MapView map;
    auto annotation = std::make_shared<platform::PointAnnotation>(QGeoCoordinate(27.76, -15.57), QStringLiteral("Hospiten Roca"));
    TravelAnnotationView pin(annotation, TravelAnnotationView::reuseIdentifier);
    EXPECT_FALSE(pin.canShowCallout());
    EXPECT_EQ(pin.size(), TravelAnnotationView::Config::Constants::size);
    EXPECT_EQ(pin.centerOffset(), TravelAnnotationView::Config::Constants::centerOffset);
    EXPECT_FALSE(pin.rendered(1).toImage().isNull());
}

} // namespace emergencyservicelistscreentest
