#pragma once

#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/chat/MessageLineDisplayable.h"
#include "ClaimKit/ui/kit/KitMetrics.h"

#include <QPointer>

namespace platform {
class ImageView;
}

namespace ck {


// The operator's picture bubble: an illustration above the event's lines. The illustration comes
// with the first line (or right before the whole text); placeholders are filled from any text content.
class MMSContentView : public GenericMessageContentView, public MessageLineDisplayable {
    Q_OBJECT
public:
    struct Config {
        struct Constants {
            static constexpr qreal messageLabelTopAndBottomMargin = kit::MessageBubble::messageLabelTopAndBottomMargin;
            static constexpr qreal messageLabelLeftAndRightMargin = kit::MessageBubble::messageLabelLeftAndRightMargin;
            static constexpr qreal illustrationImageViewHeight = kit::MessageBubble::illustrationImageViewHeight;
        };
    };

    explicit MMSContentView(QWidget *parent = nullptr);
    // A new view as its nib lays it out: the illustration across the top, the label below it.
    static MMSContentView *fromNib();

    platform::ImageView *illustrationImageView() const { return m_illustrationImageView; }
    void setIllustrationImageView(platform::ImageView *view) { m_illustrationImageView = view; }
    platform::Label *messageLabel() const override { return m_messageLabel; }
    void setMessageLabel(platform::Label *label) { m_messageLabel = label; }
    GenericMessageContentViewDelegate *delegate() const override { return GenericMessageContentView::delegate(); }

    void configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated) override;
    bool showsContent() const override { return hasDisplayedText(); }
    // The illustration's height, the filled text's height at the width less the side margins, and
    // the top and bottom margins.
    qreal calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content, qreal constrainedWidth) override;

protected:
    GenericMessageContentView &displayingView() override { return *this; }
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<platform::ImageView> m_illustrationImageView;
    QPointer<platform::Label> m_messageLabel;
};

} // namespace ck
