#pragma once

#include "ClaimKit/travel/TIEmergencyService.h"
#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "platform/maps/MapView.h"

#include <QPointer>

#include <optional>

namespace platform {
class Label;
}

namespace ck {


// The chat's suggestion of the nearest emergency service: a map with the service's pin above the
// operator's message, whose "{name}", "{address}" and "{distance}" (kilometres, one decimal, no
// unit) are filled from the service. Nib "SuggestedTravelEmergencyServiceView". The message and
// the map's full height appear together, after the typing dots when animated. Main thread only.
class SuggestedTravelEmergencyServiceView : public GenericMessageContentView, public platform::MapView::Delegate {
    Q_OBJECT
public:
    struct Config {
        struct Constants {
            static constexpr qreal mapViewFullHeightConstant = 175;
            static constexpr qreal messageLabelTopAndBottomMargin = kit::MessageBubble::messageLabelTopAndBottomMargin;
            static constexpr qreal messageLabelLeftAndRightMargin = kit::MessageBubble::messageLabelLeftAndRightMargin;
        };
    };

    explicit SuggestedTravelEmergencyServiceView(QWidget *parent = nullptr);
    // A new view as its nib lays it out: the map (no height yet) above the label.
    static SuggestedTravelEmergencyServiceView *fromNib();

    platform::MapView *mapView() const { return m_mapView; }
    platform::Label *messageLabel() const { return m_messageLabel; }
    void setOutlets(platform::MapView *mapView, platform::Label *messageLabel);

    void configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated) override;
    // The text measured with "0.5" for the distance, at the width less the side margins, plus the
    // margins and the map's full height.
    qreal calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content, qreal constrainedWidth) override;

    std::unique_ptr<platform::AnnotationView> viewForAnnotation(platform::MapView &map,
                                                                const std::shared_ptr<platform::MapAnnotation> &annotation) override;

    // The service the content holds, if it holds one.
    static std::optional<TIEmergencyService> service(const EmbedableContentPtr &content);
    // Kilometres from the customer's last known position as the chat writes them ("1,2"); none
    // without a position.
    static std::optional<QString> distanceText(const TIEmergencyService &service);

protected:
    void paintEvent(QPaintEvent *event) override;
    // The map follows the bubble's rounded top corners.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reveal(const ChatEventPtr &event, const QString &text);

    QPointer<platform::MapView> m_mapView;
    QPointer<platform::Label> m_messageLabel;
};

} // namespace ck
