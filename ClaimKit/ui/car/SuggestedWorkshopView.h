#pragma once

#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/chat/MessageLineDisplayable.h"

#include "platform/maps/MapView.h"
#include "platform/ui/Label.h"

#include <QPointer>

namespace ck {


// The operator's bubble that suggests a workshop: a map with the workshop's pin above the event's
// text, in which "{workshop}", "{address}" and "{phoneNumber}" name it. The content is the
// workshop itself (a custom component). Nib "SuggestedWorkshopView".
class SuggestedWorkshopView : public GenericMessageContentView, public MessageLineDisplayable {
    Q_OBJECT
public:
    struct Config {
        struct Constants {
            static constexpr qreal mapViewFullHeightConstant = 175;
            static constexpr qreal messageLabelTopAndBottomMargin = 40;
            static constexpr qreal messageLabelLeftAndRightMargin = 40;
        };
    };

    explicit SuggestedWorkshopView(QWidget *parent = nullptr);

    platform::MapView *mapView() const { return m_mapView; }
    platform::Label *messageLabel() const override { return m_messageLabel; }
    GenericMessageContentViewDelegate *delegate() const override { return GenericMessageContentView::delegate(); }

    void configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated) override;
    qreal calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content, qreal constrainedWidth) override;
    // The event's lines with the workshop's name, address and phone number filled in.
    static QString filledText(const ChatEventPtr &event, const EmbedableContentPtr &content);

protected:
    GenericMessageContentView &displayingView() override { return *this; }
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<platform::MapView> m_mapView;
    QPointer<platform::Label> m_messageLabel;
};

} // namespace ck
