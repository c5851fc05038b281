/*
 * Shows a suggested emergency service in the chat as a map above a text filled from that service.
 * fromNib() builds the view with a map of no height, and setOutlets() must have run before
 * configure(). configure() fills the text and hands it to reveal(), at once or after the typing
 * animation; reveal() opens the map, sets the text and reports a first display to the delegate.
 * calculatedHeight() works from the event and content alone, without needing a configured view.
 */
#include "ClaimKit/ui/travel/SuggestedTravelEmergencyServiceView.h"

#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/core/Utilities.h"
#include "ClaimKit/travel/TravelCardData.h"
#include "ClaimKit/ui/chat/GenericMessageContentViewDelegate.h"
#include "ClaimKit/ui/chat/MessageBubble.h"
#include "ClaimKit/ui/travel/TravelAnnotationView.h"
#include "platform/maps/PointAnnotation.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace ck {

namespace {

using Constants = SuggestedTravelEmergencyServiceView::Config::Constants;

// The nib: the map across the top (no height until the message shows), the label below it.
SuggestedTravelEmergencyServiceView *makeSuggestedTravelEmergencyServiceViewNib()
{
    auto *view = new SuggestedTravelEmergencyServiceView;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *map = new platform::MapView(view);
    map->setObjectName(QStringLiteral("mapView"));
    map->setFixedHeight(0);
    layout->addWidget(map);
    auto *textArea = new QVBoxLayout;
    // The margin constants hold both sides together, so each side gets half; calculatedHeight()
    // takes off or adds the whole constant, and the two must stay in step.
    const int side = int(Constants::messageLabelLeftAndRightMargin / 2);
    const int vertical = int(Constants::messageLabelTopAndBottomMargin / 2);
    textArea->setContentsMargins(side, vertical, side, vertical);
    platform::Label *label = MessageBubble::makeMessageLabel(view);
    textArea->addWidget(label);
    layout->addLayout(textArea);
    view->setOutlets(map, label);
    return view;
}

// Fills the three placeholders of the message. A service without an address puts an empty text in
// place of "{address}".
QString filledText(const ChatEventPtr &event, const TIEmergencyService &service, const QString &distance)
{
    return replacingPlaceholders(event->messageText(), PlaceholderMap{{QStringLiteral("{name}"), service.name},
                                                        {QStringLiteral("{address}"), service.adress.value_or(QString())},
                                                        {QStringLiteral("{distance}"), distance}});
}

} // namespace

SuggestedTravelEmergencyServiceView *SuggestedTravelEmergencyServiceView::fromNib()
{
    return makeSuggestedTravelEmergencyServiceViewNib();
}

SuggestedTravelEmergencyServiceView::SuggestedTravelEmergencyServiceView(QWidget *parent) : GenericMessageContentView(parent) {}

void SuggestedTravelEmergencyServiceView::setOutlets(platform::MapView *mapView, platform::Label *messageLabel)
{
    m_mapView = mapView;
    m_messageLabel = messageLabel;
    // The filter lets this view react to the map's resizing without a map subclass.
    m_mapView->installEventFilter(this);
}

bool SuggestedTravelEmergencyServiceView::eventFilter(QObject *watched, QEvent *event)
{
    // The map starts with no height, and there is nothing to round until reveal() opens it.
    if (watched == m_mapView && event->type() == QEvent::Resize && m_mapView->height() > 0) {
        const qreal radius = kit::MessageBubble::cornerRadius;
        QPainterPath shape;
        // The shape reaches one radius below the map, so its lower curves fall outside and only
        // the top corners are cut. At a height of 175 the shape ends at 175 plus the radius, and
        // the curves begin at 175.
        shape.addRoundedRect(QRectF(m_mapView->rect()).adjusted(0, 0, 0, radius), radius, radius);
        m_mapView->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    // The event is only observed; the base class decides whether it is passed on.
    return GenericMessageContentView::eventFilter(watched, event);
}

std::optional<TIEmergencyService> SuggestedTravelEmergencyServiceView::service(const EmbedableContentPtr &content)
{
    const TravelCardData *card = content ? content->travelCardData() : nullptr;
    return card ? card->suggestedEmergencyService : std::nullopt;
}

std::optional<QString> SuggestedTravelEmergencyServiceView::distanceText(const TIEmergencyService &service)
{
    const auto from = LocationManager::sharedManager().userLocationCoordinate();
    if (!from)
        return std::nullopt;
    // Metres become kilometres before formatting: 1234 metres go in as 1.234.
    return NumberFormatter::decimalFormatter().string(service.distanceInMetres(*from) / 1000.0);
}

void SuggestedTravelEmergencyServiceView::configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated)
{
    // Content without a suggested service leaves the view as it was.
    const auto found = service(content);
    if (!found)
        return;
    m_mapView->setDelegate(this);
    // The suggestion is only made once the position is known; should it be gone, the message
    // still shows (without a distance), so that the chat goes on.
    const QString text = filledText(event, *found, distanceText(*found).value_or(QStringLiteral("–")));
    auto pin = std::make_shared<platform::PointAnnotation>(found->coordinate(), found->name);
    if (!animated || !delegate()) {
        // Without animation the text appears at once, even when there is no delegate.
        if (!animated)
            reveal(event, text);
    } else {
        QPointer<SuggestedTravelEmergencyServiceView> self(this);
        delegate()->animateBotTyping(typingDuration(text), [self, event, text] {
            // The chat may have removed this view while the dots were running, so the guarded
            // pointer is checked first.
            if (self)
                self->reveal(event, text);
        });
    }
    m_mapView->showAnnotations({pin}, animated);
}

void SuggestedTravelEmergencyServiceView::reveal(const ChatEventPtr &event, const QString &text)
{
    // The new height makes the map resize, and the event filter then rounds its corners.
    m_mapView->setFixedHeight(int(Constants::mapViewFullHeightConstant));
    m_messageLabel->setText(text);
    // A message already displayed once, such as one shown again, is not reported a second time.
    if (event->isDisplayedOnce || !delegate())
        return;
    // The whole text appears in one step, so first line and all lines are reported together, in
    // that order.
    delegate()->genericMessageContentViewDidDisplayFirstMessageLineFor(*this, event);
    delegate()->genericMessageContentViewDidDisplayAllMessageLinesFor(*this, event);
}

qreal SuggestedTravelEmergencyServiceView::calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content,
                                                            qreal constrainedWidth)
{
    const auto found = service(content);
    // A fixed sample distance keeps the height independent of the customer's position. Without a
    // service the raw message is measured, placeholders included.
    const QString text = found ? filledText(event, *found, QStringLiteral("0.5")) : event->messageText();
    const qreal textHeight = platform::TextMeasurer::shared()->height(
        text, constrainedWidth - Constants::messageLabelLeftAndRightMargin, MessageBubble::messageFont());
    return textHeight + Constants::messageLabelTopAndBottomMargin + Constants::mapViewFullHeightConstant;
}

std::unique_ptr<platform::AnnotationView>
SuggestedTravelEmergencyServiceView::viewForAnnotation(platform::MapView &map, const std::shared_ptr<platform::MapAnnotation> &annotation)
{
    // Annotations other than point annotations get no view from here.
    if (!std::dynamic_pointer_cast<platform::PointAnnotation>(annotation))
        return nullptr;
    if (auto reused = map.dequeueReusableAnnotationView(TravelAnnotationView::reuseIdentifier)) {
        // The view from the reuse queue must be tied to the new annotation before it is handed
        // back.
        reused->setAnnotation(annotation);
        reused->setCanShowCallout(true);
        return reused;
    }
    return std::make_unique<TravelAnnotationView>(annotation, TravelAnnotationView::reuseIdentifier);
}

void SuggestedTravelEmergencyServiceView::paintEvent(QPaintEvent *)
{
    // Draws the bubble behind the map and the label, which are child widgets and paint themselves
    // on top.
    MessageBubble::paint(this);
}

} // namespace ck
