/*
 * Shows an operator's message as text in a single label on a painted bubble. fromNib builds the
 * view with its label and insets, configure hands the event and the text taken from its content on
 * for display, and calculatedHeight measures the row from the whole filled text, so the height
 * does not depend on how many lines have been shown so far.
 */
#include "ClaimKit/ui/chat/SMSContentView.h"

#include "ClaimKit/ui/chat/MessageBubble.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"

#include <QVBoxLayout>

namespace ck {

namespace {

using Constants = SMSContentView::Config::Constants;

// The nib: the label inset by half the margins on each side.
SMSContentView *makeSMSContentViewNib()
{
    auto *view = new SMSContentView;
    auto *layout = new QVBoxLayout(view);
    const int side = int(Constants::messageLabelLeftAndRightMargin / 2);
    const int vertical = int(Constants::messageLabelTopAndBottomMargin / 2);
    layout->setContentsMargins(side, vertical, side, vertical);
    view->setMessageLabel(MessageBubble::makeMessageLabel(view));
    layout->addWidget(view->messageLabel());
    return view;
}

} // namespace

SMSContentView *SMSContentView::fromNib()
{
    return makeSMSContentViewNib();
}

SMSContentView::SMSContentView(QWidget *parent) : GenericMessageContentView(parent) {}

void SMSContentView::configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated)
{
    displayMessageLines(event, MessageBubble::embedableText(content), animated);
}

qreal SMSContentView::calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content,
                                       qreal constrainedWidth)
{
    // The width loses the full side margin because the nib insets the label by half of it on each
    // side; measuring at another width could wrap the text differently from the label and give the
    // wrong height.
    const qreal textHeight = platform::TextMeasurer::shared()->height(MessageBubble::filledText(event, content), constrainedWidth - Constants::messageLabelLeftAndRightMargin, MessageBubble::messageFont());
    return textHeight + Constants::messageLabelTopAndBottomMargin;
}

void SMSContentView::paintEvent(QPaintEvent *)
{
    // The row is measured for the whole text before its first line is typed: no empty bubble.
    if (!hasDisplayedText())
        return;
    MessageBubble::paint(this);
}

} // namespace ck
