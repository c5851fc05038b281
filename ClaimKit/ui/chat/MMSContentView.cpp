/*
 * Shows an event as a picture above its text in one bubble and computes the height that needs.
 * configure stores a callback that sets the picture, then passes the text to the inherited line
 * display, which runs the callback when the first line is due. The layout built here and
 * calculatedHeight rely on the same margins, font and filled text, so they have to change
 * together.
 */
#include "ClaimKit/ui/chat/MMSContentView.h"

#include "ClaimKit/ui/chat/MessageBubble.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ck {

namespace {

using Constants = MMSContentView::Config::Constants;

// The nib: the illustration across the top, the label below it inset by half the margins.
MMSContentView *makeMMSContentViewNib()
{
    auto *view = new MMSContentView;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *illustration = new platform::ImageView(view);
    illustration->setObjectName(QStringLiteral("illustrationImageView"));
    illustration->setFixedHeight(int(Constants::illustrationImageViewHeight));
    // Matching the bubble's radius keeps the picture from covering the bubble's rounded top
    // corners.
    illustration->setTopCornerRadius(kit::MessageBubble::cornerRadius);
    view->setIllustrationImageView(illustration);
    layout->addWidget(illustration);

    auto *textArea = new QVBoxLayout;
    // The margin constants are totals for both sides: a total of 30 would give 15 left and 15
    // right, while calculatedHeight subtracts the full 30.
    const int side = int(Constants::messageLabelLeftAndRightMargin / 2);
    const int vertical = int(Constants::messageLabelTopAndBottomMargin / 2);
    textArea->setContentsMargins(side, vertical, side, vertical);
    view->setMessageLabel(MessageBubble::makeMessageLabel(view));
    textArea->addWidget(view->messageLabel());
    layout->addLayout(textArea);
    return view;
}

} // namespace

MMSContentView *MMSContentView::fromNib()
{
    return makeMMSContentViewNib();
}

MMSContentView::MMSContentView(QWidget *parent) : GenericMessageContentView(parent) {}

void MMSContentView::configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated)
{
    const auto pictureContent = std::dynamic_pointer_cast<EmbedableTextAndImageContent>(content);
    QPointer<platform::ImageView> illustration = m_illustrationImageView;
    // Set before the display starts, because an unanimated one runs it at once. An animated one
    // runs it after a pause, hence the guarded pointer to the image view. Content without a
    // picture passes nullopt.
    didDisplayFirstMessageLineCallback = [illustration, pictureContent] {
        if (illustration)
            illustration->setImage(pictureContent ? pictureContent->image() : std::nullopt);
    };
    // Text-only content fills the tokens too: the text shown is the text measured.
    displayMessageLines(event, MessageBubble::embedableText(content), animated);
}

qreal MMSContentView::calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content,
                                       qreal constrainedWidth)
{
    const qreal textHeight = platform::TextMeasurer::shared()->height(MessageBubble::filledText(event, content), constrainedWidth - Constants::messageLabelLeftAndRightMargin, MessageBubble::messageFont());
    return Constants::illustrationImageViewHeight + textHeight + Constants::messageLabelTopAndBottomMargin;
}

void MMSContentView::paintEvent(QPaintEvent *)
{
    // The row is measured for the whole text before its first line is typed: no empty bubble.
    if (!hasDisplayedText())
        return;
    // Child widgets are drawn over their parent, so this becomes the background of both picture
    // and label.
    MessageBubble::paint(this);
}

} // namespace ck
