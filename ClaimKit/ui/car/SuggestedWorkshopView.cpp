/*
 * Shows a suggested workshop as a map pin and as text with its details filled in. Both configure
 * and calculatedHeight get the workshop from the content through workshopIn and the same
 * placeholder map, so the text that is measured matches the text that is shown. The height is
 * computed from constants rather than read from the layout, so the margins set in the constructor
 * and the sum in calculatedHeight must change together.
 */
#include "ClaimKit/ui/car/SuggestedWorkshopView.h"

#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/ui/car/WorkshopAnnotation.h"
#include "ClaimKit/ui/car/WorkshopAnnotationView.h"
#include "ClaimKit/ui/chat/MessageBubble.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"

#include <QVBoxLayout>

namespace ck {

namespace {

using Constants = SuggestedWorkshopView::Config::Constants;

// Workshop pins on the bubble's map.
class PinMaker final : public platform::MapView::Delegate {
public:
    std::unique_ptr<platform::AnnotationView> viewForAnnotation(platform::MapView &map,
                                                                const std::shared_ptr<platform::MapAnnotation> &annotation) override
    {
        // A recycled view still carries its previous annotation, so it gets the new one before it
        // is returned; a new view is made only when none is waiting.
        auto view = map.dequeueReusableAnnotationView(WorkshopAnnotationView::reuseIdentifier);
        if (view) {
            view->setAnnotation(annotation);
            return view;
        }
        return std::make_unique<WorkshopAnnotationView>(annotation);
    }
};

// The delegate has no state, so one static instance serves the maps of all these bubbles and
// outlives each bubble that points to it.
PinMaker &pinMaker()
{
    static PinMaker maker;
    return maker;
}

std::optional<CIPSVWorkshop> workshopIn(const EmbedableContentPtr &content)
{
    // Null content, content without car card data and a card without a workshop all end as
    // nullopt, so callers have one case to check.
    const CarCardData *card = content ? content->carCardData() : nullptr;
    return card ? card->suggestedWorkshop : std::nullopt;
}

PlaceholderMap placeholders(const CIPSVWorkshop &workshop)
{
    return {{QStringLiteral("{workshop}"), workshop.name},
            {QStringLiteral("{address}"), workshop.address},
            {QStringLiteral("{phoneNumber}"), workshop.phoneNumber}};
}

} // namespace

SuggestedWorkshopView::SuggestedWorkshopView(QWidget *parent) : GenericMessageContentView(parent)
{
    auto *layout = new QVBoxLayout(this);
    const int side = int(Constants::messageLabelLeftAndRightMargin / 2);
    const int vertical = int(Constants::messageLabelTopAndBottomMargin / 2);
    // The outer layout has no side margins, so the map spans the full width; the label gets its 20
    // on each side from its own row. Vertically there are 20 between map and label and 20 below
    // the label, which together make the 40 of messageLabelTopAndBottomMargin.
    layout->setContentsMargins(0, 0, 0, vertical);
    layout->setSpacing(vertical);
    m_mapView = new platform::MapView(this);
    m_mapView->setObjectName(QStringLiteral("suggestedWorkshopMap"));
    m_mapView->setFixedHeight(int(Constants::mapViewFullHeightConstant));
    m_mapView->setDelegate(&pinMaker());
    layout->addWidget(m_mapView);
    m_messageLabel = MessageBubble::makeMessageLabel(this);
    auto *labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(side, 0, side, 0);
    labelRow->addWidget(m_messageLabel);
    layout->addLayout(labelRow);
}

QString SuggestedWorkshopView::filledText(const ChatEventPtr &event, const EmbedableContentPtr &content)
{
    const auto workshop = workshopIn(content);
    // Without a workshop the text is returned as it is, with any placeholders still in it.
    return workshop ? replacingPlaceholders(event->messageText(), placeholders(*workshop)) : event->messageText();
}

void SuggestedWorkshopView::configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated)
{
    const auto workshop = workshopIn(content);
    // The view can be configured again, so pins of an earlier workshop are cleared first, even
    // when the new content has none.
    m_mapView->removeAllAnnotations();
    if (workshop) {
        // A workshop without a usable position gives no pin, but its details still go into the
        // text below.
        if (auto pin = WorkshopAnnotation::make(*workshop)) {
            m_mapView->showAnnotations({pin}, false);
            // The pin has to be on the map before it can be selected.
            m_mapView->selectAnnotation(pin);
        }
    }
    displayMessageLines(event, workshop ? std::optional<PlaceholderMap>(placeholders(*workshop)) : std::nullopt, animated);
}

qreal SuggestedWorkshopView::calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content, qreal constrainedWidth)
{
    // Measures the filled text, since a long name or address can wrap onto more lines than its
    // placeholder. At a width of 300 the text wraps at 260; if it is then 60 high, the result is
    // 60 + 40 + 175 = 275.
    const qreal textHeight = platform::TextMeasurer::shared()->height(
        filledText(event, content), constrainedWidth - Constants::messageLabelLeftAndRightMargin, MessageBubble::messageFont());
    return textHeight + Constants::messageLabelTopAndBottomMargin + Constants::mapViewFullHeightConstant;
}

void SuggestedWorkshopView::paintEvent(QPaintEvent *)
{
    // Qt paints a parent before its children, so the bubble lies behind the map and the label.
    MessageBubble::paint(this);
}

} // namespace ck
