#pragma once

#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/chat/MessageLineDisplayable.h"
#include "ClaimKit/ui/kit/KitMetrics.h"

#include <QPointer>

namespace ck {

// The operator's text bubble: the event's lines in one label, placeholders filled from text content.
class SMSContentView : public GenericMessageContentView, public MessageLineDisplayable {
    Q_OBJECT
public:
    struct Config {
        struct Constants {
            static constexpr qreal messageLabelTopAndBottomMargin = kit::MessageBubble::messageLabelTopAndBottomMargin;
            static constexpr qreal messageLabelLeftAndRightMargin = kit::MessageBubble::messageLabelLeftAndRightMargin;
        };
    };

    explicit SMSContentView(QWidget *parent = nullptr);
    // A new view as its nib lays it out: the label inset by half the margins on each side.
    static SMSContentView *fromNib();

    platform::Label *messageLabel() const override { return m_messageLabel; }
    void setMessageLabel(platform::Label *label) { m_messageLabel = label; }
    GenericMessageContentViewDelegate *delegate() const override { return GenericMessageContentView::delegate(); }

    void configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated) override;
    bool showsContent() const override { return hasDisplayedText(); }
    // The filled text's height at the width less the side margins, plus the top and bottom margins.
    qreal calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content, qreal constrainedWidth) override;

protected:
    GenericMessageContentView &displayingView() override { return *this; }
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<platform::Label> m_messageLabel;
};

} // namespace ck
