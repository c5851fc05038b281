/*
 * Checks the chat message that suggests the nearest emergency service, as a view on its own
 * without the chat screen. Each test gets the view from the registry by name and feeds it an event
 * with placeholders and a travel card holding the service. The first test configures the view and
 * reads back text, pin and the calls to its cell; the second only measures heights. The distance
 * in the text needs a known position, so the first test starts locating before it configures
 * anything.
 */
#include "TravelChatScreenDriver.h"

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/travel/TravelCardData.h"
#include "ClaimKit/ui/chat/GenericMessageContentViewDelegate.h"
#include "ClaimKit/ui/travel/SuggestedTravelEmergencyServiceView.h"
#include "ClaimKit/ui/travel/TravelAnnotationView.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/ui/Label.h"

using namespace ck;

namespace {

// The hosting cell: typing pauses run at once, displays are counted.
class RecordingCell : public GenericMessageContentViewDelegate {
public:
    int displayed = 0;
    double typed = 0;
    void genericMessageContentViewDidDisplayFirstMessageLineFor(GenericMessageContentView &, const ChatEventPtr &) override {}
    void genericMessageContentViewDidDisplayAllMessageLinesFor(GenericMessageContentView &, const ChatEventPtr &) override { ++displayed; }
    // Completes before returning, so everything that follows a typing pause has happened by the
    // time configure() returns. The seconds are added up to show that a pause was asked for.
    void animateBotTyping(double seconds, std::function<void()> completion) override
    {
        typed += seconds;
        completion();
    }
};

ChatEventPtr suggestionEvent()
{
    auto event = std::make_shared<ChatEvent>();
    event->id = "q5";
    event->messageLines = {"Nærmest deg er {name}, {address}.", "Det er {distance} km unna."};
    return event;
}

EmbedableContentPtr contentWith(const TIEmergencyService &service)
{
    TravelCardData card;
    card.suggestedEmergencyService = service;
    return std::make_shared<TravelCardContent>(std::move(card));
}

// Gives null if the registry's view is of another type. The caller takes ownership.
SuggestedTravelEmergencyServiceView *makeView()
{
    return qobject_cast<SuggestedTravelEmergencyServiceView *>(
        ChatScreenRegistry::shared().makeContentView(QStringLiteral("SuggestedTravelEmergencyServiceView")));
}

} // namespace

TEST(SuggestedEmergencyServiceView, FillsTheMessageAndPinsTheService)
{
    ASSERT_TRUE(travelui::locateTheTraveller());
    std::unique_ptr<SuggestedTravelEmergencyServiceView> view(makeView());
    ASSERT_TRUE(view);
    RecordingCell cell;
    view->setDelegate(&cell);
    // One degree of latitude is about 111.195 km, so this point lies 1.234 km due north of 27.76,
    // -15.57 and is shown as "1,2".
    const auto service = traveltest::service("Uten adresse", 27.76 + 1.234 / 111.195, -15.57, std::nullopt);
    const auto event = suggestionEvent();
    view->configure(event, contentWith(service), true);
    // The missing address is filled in as empty text, which leaves ", ." in the sentence; the two
    // message lines are joined by a blank line.
    EXPECT_EQ(view->messageLabel()->text(), "Nærmest deg er Uten adresse, .\n\nDet er 1,2 km unna.");
    EXPECT_EQ(view->mapView()->height(), 175);
    EXPECT_EQ(cell.displayed, 1);
    EXPECT_GT(cell.typed, 0);
    ASSERT_EQ(view->mapView()->annotations().size(), 1);
    EXPECT_EQ(view->mapView()->annotations().front()->title(), QString("Uten adresse"));

    // Shown again: filled, but the cell is not told twice.
    event->isDisplayedOnce = true;
    view->configure(event, contentWith(service), false);
    EXPECT_EQ(cell.displayed, 1);

    // Content without a service leaves the view as it was.
    view->configure(suggestionEvent(), std::make_shared<TextContent>(PlaceholderMap{}, std::nullopt), false);
    // The new event's raw placeholders must not replace the text already filled in.
    EXPECT_EQ(view->messageLabel()->text(), "Nærmest deg er Uten adresse, .\n\nDet er 1,2 km unna.");
}

TEST(SuggestedEmergencyServiceView, TheHeightIsMeasuredWithAStandInDistance)
{
    std::unique_ptr<SuggestedTravelEmergencyServiceView> view(makeView());
    const auto near = traveltest::service("Hospiten Roca", 27.7595, -15.5687);
    const auto far = traveltest::service("Hospiten Roca", 17.0, -15.5687);
    const qreal height = view->calculatedHeight(suggestionEvent(), contentWith(near), 320);
    // The far service is roughly 1,200 km away, yet the height must equal the near one's: the real
    // distance has no part in measuring.
    EXPECT_EQ(view->calculatedHeight(suggestionEvent(), contentWith(far), 320), height);
    // The map alone takes 175, so the message has to add more than 40 to it.
    EXPECT_GT(height, 175 + 40);
    // Without a service the raw message is measured.
    EXPECT_GT(view->calculatedHeight(suggestionEvent(), nullptr, 320), 175 + 40);
}
