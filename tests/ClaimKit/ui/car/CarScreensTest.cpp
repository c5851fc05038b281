/*
 * Runs the car claim's modal screens, the workshop table and the suggested-workshop bubble on
 * their own, without the chat that normally presents them. A test that depends on the kind of
 * incident first builds a report in the shared current reporter, because the screens and the
 * table's data source read that reporter. The modal screens then get a delegate and an event
 * before they are shown, and tell the delegate how the step ended. What the customer picked is
 * read back from the reporter or its report, so that state carries over between screens within a
 * test.
 */
#include "../chat/ChatScreenDriver.h"

#include "ClaimKit/car/CIOrderWorkshopChatEventStore.h"
#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/car/CarDamageAreas.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/car/CarServiceCenterTableViewDataSource.h"
#include "ClaimKit/ui/car/CarServiceCenterViewController.h"
#include "ClaimKit/ui/car/RoadsideAssistanceViewController.h"
#include "ClaimKit/ui/car/SelectDamageAreaCarView.h"
#include "ClaimKit/ui/car/SelectDamageAreaViewController.h"
#include "ClaimKit/ui/car/SuggestedWorkshopView.h"
#include "ClaimKit/ui/car/WorkshopAnnotation.h"
#include "ClaimKit/ui/car/WorkshopAnnotationView.h"
#include "ClaimKit/ui/kit/SVKFFCell.h"
#include "platform/ui/Label.h"

#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

using namespace ck;

namespace {

// Writes each outcome as one line of text with the event's id, such as "completed q1-a1-fq1", so a
// single list comparison checks the kind, the event, the order and the number of reports. The
// event must not be null.
class RecordingModalDelegate : public ModalEventViewControllerTypeDelegate {
public:
    void modalEventCanceled(platform::ViewController &) override { calls << QStringLiteral("canceled"); }
    void modalEventCompleted(platform::ViewController &, const ChatEventPtr &event) override
    {
        calls << QStringLiteral("completed ") + event->id;
    }
    void modalEventFailed(platform::ViewController &, const ChatEventPtr &event, const AnyError &error) override
    {
        calls << QStringLiteral("failed ") + event->id + QStringLiteral(": ") + error.description();
    }
    QStringList calls;
};

// The reporter's claim for the code on the chat tests' car.
void claim(const QString &code)
{
    // The order matters: the reporter is prepared for the car, then given the picked code, and the
    // report is generated from that choice last. A test may call this again to go on with a report
    // of another kind.
    auto &reporter = IncidentReporter::currentReporter();
    reporter.prepareForCreatingReport(chatui::carRisc());
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel(code));
    reporter.generateReportFromIncidentPickerChoices();
}

// Builds a workshop whose texts follow from its id: "A" gives "Verksted A" in "Veien A". Without a
// latitude the longitude stays unset too, so a workshop has a whole position or none. The distance
// is independent of the position.
CIPSVWorkshop workshop(const QString &id, std::optional<double> latitude, std::optional<double> distance = std::nullopt)
{
    CIPSVWorkshop shop{id, QStringLiteral("Verksted ") + id, QStringLiteral("Veien ") + id, QStringLiteral("0580"),
                       QStringLiteral("OSLO"), QStringLiteral("2288 99 00")};
    if (latitude) {
        shop.latitude = latitude;
        shop.longitude = 10.8;
    }
    shop.distance = distance;
    return shop;
}

// The workshop list for the order's "q3-a2-fq1", shown in a window.
struct WorkshopList {
    // The screen keeps the delegate by address, so the delegate has to be declared before the list
    // and outlive it. The event and its content provider are injected before the window shows the
    // screen.
    explicit WorkshopList(RecordingModalDelegate &delegate)
    {
        CIOrderWorkshopChatEventStore store(IncidentReporter::currentReporter());
        auto event = store.event(QStringLiteral("q3-a2-fq1"));
        // The provider is looked up by the event's own id and attached by hand here, before the
        // event reaches the screen.
        event->embedableContentProvider = store.embedableContentProviderStore->embedableContentProvider(event->id);
        auto made = std::make_unique<CarServiceCenterViewController>(IncidentReporter::currentReporter());
        screen = made.get();
        screen->setDelegate(&delegate);
        screen->inject(event);
        window.setRootViewController(std::move(made));
        window.show();
    }
    platform::Window window;
    // The window owns the screen once it is the root view controller; this pointer only observes
    // it and turns null if the screen is destroyed.
    QPointer<CarServiceCenterViewController> screen;
};

} // namespace

TEST(CarScreens, DamageAreaIsRequiredAndKeptForTheClaim)
{
    claim(QStringLiteral("AR2000"));
    RecordingModalDelegate delegate;
    SelectDamageAreaViewController screen(IncidentReporter::currentReporter());
    screen.setDelegate(&delegate);
    auto event = std::make_shared<ChatEvent>();
    event->id = QStringLiteral("q1-a1-fq1");
    screen.inject(event);
    QWidget *view = screen.view();
    view->resize(390, 800);
    view->show();
    // The taps below are computed from the car view's size, so the layout must have given it a
    // width first.
    QTRY_VERIFY(screen.carView()->width() > 0);

    // Done with no zone: the customer is asked to tap the car; nothing is reported.
    screen.doneTapped();
    EXPECT_TRUE(screen.requirementLabel()->isVisible());
    EXPECT_EQ(screen.requirementLabel()->text(),
              QStringLiteral("Valg av område er påkrevd. Velg hvor på kjøretøyet skaden er, ved å trykke på bilen over."));
    EXPECT_TRUE(delegate.calls.isEmpty());
    // A tap on the edge marks but picks no zone.
    screen.carView()->tap(QPointF(screen.carView()->width(), 10));
    EXPECT_TRUE(screen.carView()->mark());
    EXPECT_FALSE(screen.carView()->selectedArea());
    // The middle of the car is zone 7.
    QTest::mouseClick(screen.carView(), Qt::LeftButton, {}, screen.carView()->rect().center());
    ASSERT_TRUE(screen.carView()->selectedArea());
    EXPECT_EQ(screen.carView()->selectedArea()->id, 7);
    // Picking a zone also takes back the demand shown by the earlier attempt.
    EXPECT_FALSE(screen.requirementLabel()->isVisible());
    saveScreenshot(view, QStringLiteral("car-damage-area-marked"));
    screen.doneTapped();
    QTRY_COMPARE(delegate.calls, QStringList{QStringLiteral("completed q1-a1-fq1")});
    EXPECT_EQ(IncidentReporter::currentReporter().occDamagedCarArea()->id, 7);
    // The screen has already reported its end, so neither another "done" nor a cancel may add a
    // second outcome.
    screen.doneTapped();
    screen.cancelTapped();
    EXPECT_EQ(delegate.calls.size(), 1);
}

// The ring is as wide as the mark and sits in the mark's middle: on a drawing taller than wide its
// centre is (H - W) / 13 below the tap.
TEST(CarScreens, DamageMarkSitsInTheMiddleOfTheMark)
{
    SelectDamageAreaCarView car;
    car.resize(300, 430); // (430 - 300) / 13 = 10; the ring's radius is 300 / 13 = 23.1, its line 4 wide
    // Taken before the tap as the baseline: a pixel that differs from it later was painted by the
    // mark.
    const QImage unmarked = car.grab().toImage();
    const QPointF tap(30, 200); // beside the car, where the drawing is plain
    car.tap(tap);
    ASSERT_TRUE(car.mark());
    EXPECT_EQ(car.mark()->center(), QPointF(30, 210));
    const QImage marked = car.grab().toImage();
    // 18 below the centre is inside the ring, 18 above it outside; around the tap it is the other way.
    EXPECT_NE(marked.pixel(30, 228), unmarked.pixel(30, 228));
    // The ring reaches about 25 from its centre: 23.1 plus half its line. With the centre at y
    // 210, y 228 is 18 away and painted, while y 182 is 28 away and untouched. A ring centred on
    // the tap at y 200 would swap the two distances, so this pair tells the placements apart.
    EXPECT_EQ(marked.pixel(30, 182), unmarked.pixel(30, 182));
    EXPECT_NE(marked.pixel(30, 210), unmarked.pixel(30, 210));
    saveScreenshot(&car, QStringLiteral("car-damage-mark"));
}

TEST(CarScreens, WorkshopListWithBadWorkshopsAndNone)
{
    claim(QStringLiteral("AR2000"));
    // A reference cast, so a report that cannot order a workshop throws here. The reference
    // belongs to this claim's report and is not used after the next call to claim().
    auto &order = dynamic_cast<CIPSVWorkshopOrderable &>(*IncidentReporter::currentReporter().currentReport());
    order.fetchedWorkshops = std::vector{workshop("A", std::nullopt), workshop("B", 59.93), workshop("C", std::nullopt)};
    RecordingModalDelegate delegate;
    WorkshopList list(delegate);
    // Busy until the workshops have come, then the indicator fades out.
    list.screen->view();
    ASSERT_TRUE(list.screen->acitvityIndicator());
    EXPECT_TRUE(list.screen->acitvityIndicator()->isAnimating());
    QTRY_VERIFY(list.screen->dataSource());
    QTRY_VERIFY(!list.screen->acitvityIndicator()->isAnimating());
    EXPECT_TRUE(list.screen->acitvityIndicator()->isHidden());
    EXPECT_EQ(list.screen->tableView()->numberOfRowsInSection(0), 3);
    // The first has no position: no pin.
    EXPECT_TRUE(list.screen->mapView()->annotations().isEmpty());
    // Row 1 is B, the one workshop of the three with a position, so a pin appears.
    list.screen->tableViewDidSelectRowAtIndexPath(list.screen->tableView(), platform::IndexPath::forRow(1));
    ASSERT_EQ(list.screen->mapView()->annotations().size(), 1);
    // A workshop without a position leaves the pin where it was.
    list.screen->tableView()->selectRow(platform::IndexPath::forRow(2), false, platform::TableView::ScrollPosition::None);
    list.screen->tableViewDidSelectRowAtIndexPath(list.screen->tableView(), platform::IndexPath::forRow(2));
    ASSERT_EQ(list.screen->mapView()->annotations().size(), 1);
    // The pin can therefore show another workshop than the selected one: it still names B while
    // row 2, C, is what gets chosen below.
    EXPECT_EQ(list.screen->mapView()->annotations().front()->title(), QStringLiteral("Verksted B"));
    list.screen->chooseWorkhopTapped();
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("completed q3-a2-fq1")});
    EXPECT_EQ(order.selectedWorkshop->id, QStringLiteral("C"));

    // An empty list: a message instead of rows, and choosing goes on with no new workshop.
    order.fetchedWorkshops = std::vector<CIPSVWorkshop>{};
    // A new recorder, so the outcome of the first list is not counted again.
    RecordingModalDelegate second;
    WorkshopList empty(second);
    QTRY_VERIFY(empty.screen->dataSource());
    EXPECT_EQ(empty.screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(empty.window.findChild<platform::Label *>(QStringLiteral("emptyLabel"))->isVisible());
    empty.screen->chooseWorkhopTapped();
    EXPECT_EQ(second.calls, QStringList{QStringLiteral("completed q3-a2-fq1")});
    // Both lists work on the same report, so C from the first list is still there; an empty list
    // must not clear an earlier choice.
    EXPECT_EQ(order.selectedWorkshop->id, QStringLiteral("C"));

    // A report that orders no workshop: the step fails instead of showing a list.
    claim(QStringLiteral("AR9100"));
    RecordingModalDelegate third;
    WorkshopList failing(third);
    QTRY_COMPARE(third.calls, QStringList{QStringLiteral("failed q3-a2-fq1: No CIPSVWorkshopOrderable to work with")});
}

TEST(CarScreens, WorkshopRowsShowPhoneForAnOrderElseDistance)
{
    // One decimal and a decimal comma, so 12.34 becomes "12,3 km". An unknown distance gives an
    // empty text, not a zero.
    EXPECT_EQ(CarServiceCenterTableViewDataSource::distanceText(12.34), QStringLiteral("12,3 km"));
    EXPECT_EQ(CarServiceCenterTableViewDataSource::distanceText(0.5), QStringLiteral("0,5 km"));
    EXPECT_EQ(CarServiceCenterTableViewDataSource::distanceText(std::nullopt), QString());
    const struct {
        const char *code;
        const char *value;
    } cases[] = {{"AR9000", "2288 99 00"}, {"AR9100", "2,4 km"}};
    for (const auto &c : cases) {
        claim(QString::fromLatin1(c.code));
        // The workshop has both a phone number and a distance, so the report's kind alone decides
        // which is shown. For AR9100 the 2.44 is rounded to "2,4 km".
        CarServiceCenterTableViewDataSource source({workshop("A", 59.9, 2.44)}, IncidentReporter::currentReporter());
        platform::TableView table;
        table.resize(390, 400);
        source.connect(&table);
        table.show();
        QTRY_VERIFY(table.findChild<SVKFFCell *>());
        EXPECT_EQ(table.findChild<SVKFFCell *>()->valueLabel()->text(), QString::fromLatin1(c.value)) << c.code;
    }
}

TEST(CarScreens, RoadsideWithoutAPlaceSaysSoAndSendsNothing)
{
    claim(QStringLiteral("AR9100"));
    RecordingModalDelegate delegate;
    auto made = std::make_unique<RoadsideAssistanceViewController>(IncidentReporter::currentReporter());
    // Ownership moves to the window below, so the test keeps an observing pointer.
    QPointer<RoadsideAssistanceViewController> screen = made.get();
    screen->setDelegate(&delegate);
    auto event = std::make_shared<ChatEvent>();
    event->id = QStringLiteral("q1-a1-fq1");
    screen->inject(event);
    platform::Window window;
    window.setRootViewController(std::move(made));
    window.show();
    QTRY_VERIFY(screen->viewIfLoaded() && screen->viewIfLoaded()->isVisible());
    // An empty search looks nothing up.
    screen->searchButtonTapped();
    EXPECT_FALSE(screen->isShowingCustomLocation());
    screen->orderAssistanceTapped();
    QMessageBox *alert = nullptr;
    QTRY_VERIFY((alert = window.findChild<QMessageBox *>()) != nullptr);
    EXPECT_EQ(alert->text() + " " + alert->informativeText(),
              QStringLiteral("Oisann Vi klarte ikke finne noen adresse. Endre søket ditt eller finn din posisjon på nytt"));
    saveScreenshot(&window, QStringLiteral("car-roadside-no-place"));
    alert->close();
    // The alert does not end the step: nothing is reported and no claim is created, and the screen
    // can still be cancelled afterwards.
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_FALSE(IncidentReporter::currentReporter().currentReport()->createdIncidentResponse);
    screen->dismissButtonTapped();
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("canceled")});
}

TEST(CarScreens, SuggestedWorkshopBubbleAndPin)
{
    auto event = std::make_shared<ChatEvent>();
    event->id = QStringLiteral("q3");
    event->messageLines = {QStringLiteral("{workshop} i {address}, {workshop}"), QStringLiteral("Ring {phoneNumber}.")};
    // The workshop is the card data's second value; the others are left empty.
    const auto content = std::make_shared<CarCardContent>(CarCardData{std::nullopt, workshop("A", std::nullopt), nullptr, std::nullopt});
    // A placeholder that occurs twice is filled twice; no position, no pin.
    EXPECT_EQ(SuggestedWorkshopView::filledText(event, content),
              QStringLiteral("Verksted A i Veien A, Verksted A\n\nRing 2288 99 00."));
    SuggestedWorkshopView view;
    view.configure(event, content, false);
    EXPECT_TRUE(view.mapView()->annotations().isEmpty());
    // The height must exceed the map and the margin together, which shows that the text is counted
    // as well.
    EXPECT_GT(view.calculatedHeight(event, content, 350), SuggestedWorkshopView::Config::Constants::mapViewFullHeightConstant +
                                                              SuggestedWorkshopView::Config::Constants::messageLabelTopAndBottomMargin);
    // The same view is configured again, as for a reused row: the pin has to follow the new
    // content.
    view.configure(event, std::make_shared<CarCardContent>(CarCardData{std::nullopt, workshop("B", 59.9), nullptr, std::nullopt}), false);
    EXPECT_EQ(view.mapView()->annotations().size(), 1);
    // The pin's tag: the name; an empty one without an annotation.
    EXPECT_EQ(WorkshopAnnotationView(WorkshopAnnotation::make(workshop("B", 59.9))).titleText(), QStringLiteral("Verksted B"));
    EXPECT_EQ(WorkshopAnnotationView(nullptr).titleText(), QString());
    // Without a position there is no annotation at all, so callers have to expect null.
    EXPECT_FALSE(WorkshopAnnotation::make(workshop("A", std::nullopt)));
}
