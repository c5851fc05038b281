/*
 * Draws the customer's answer as a right-aligned label over a bubble painted to fit it. On a first
 * display configure reports the row height, then measures and places the text, then reports that
 * the answer is shown. The measured text width is kept, and both the label's frame and the
 * bubble's left edge are worked out from it when the cell is filled or resized, while paintEvent
 * takes the bubble's vertical extent from the cell's own height.
 */
#include "ClaimKit/ui/chat/UserChatBubbleTableViewCell.h"

#include "ClaimKit/ui/chat/MessageBubble.h"
#include "ClaimKit/ui/chat/UserChatBubbleTableViewCellDelegate.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace ck {

namespace {
using Margins = UserChatBubbleTableViewCell::Config::ConstraintConstants;
// The bubble reaches half the label's margins above and below the text.
constexpr qreal kBubbleVerticalPadding = 10;

// The lines are joined with nothing between them, as in calculatedContentHeightFrom: "Yes, " and
// "please" give "Yes, please". The two joins must stay alike, or the height would be measured for
// a different text than the one shown.
QString answerText(const ChatEventPtr &event)
{
    return event->messageLines.join(QString());
}

// The width left for text between the two side margins: a cell 375 wide gives 375 - (55 + 55) =
// 265.
qreal availableWidth(qreal cellWidth)
{
    return cellWidth - (Margins::messageLabelLeadingToSuperView + Margins::messageLabelTrailingToSuperView);
}
} // namespace

UserChatBubbleTableViewCell::UserChatBubbleTableViewCell(QWidget *parent)
    : platform::TableViewCell(parent), m_answerLabel(MessageBubble::makeMessageLabel(this))
{
    setSelectionStyle(SelectionStyle::None);
    setObjectName(QStringLiteral("UserChatBubbleTableViewCell"));
    m_answerLabel->setObjectName(QStringLiteral("answerLabel"));
    // Measured right-aligned, shown right-aligned: every line ends at the bubble's right edge.
    m_answerLabel->setTextAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
}

QSizeF UserChatBubbleTableViewCell::boundingRectFor(const QString &text, qreal width)
{
    if (text.isEmpty() || width <= 0)
        return {0, 0};
    QTextLayout layout(text, MessageBubble::messageFont());
    QTextOption option(Qt::AlignRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal height = platform::TextMeasurer::layoutLines(layout, width, 0);
    qreal widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    return {std::min(widest, width), height};
}

qreal UserChatBubbleTableViewCell::calculatedContentHeightFrom(const QStringList &messageLines, qreal width)
{
    const QString text = messageLines.join(QString());
    return platform::TextMeasurer::shared()->height(text, width, MessageBubble::messageFont())
           + Margins::messageLabelTopMarginToSuperView + Margins::messageLabelBottomMarginToSuperView;
}

void UserChatBubbleTableViewCell::configure(const ChatEventPtr &event)
{
    const qreal available = availableWidth(width());
    if (!event->isDisplayedOnce && m_delegate)
        m_delegate->userChatBubbleTableViewCellRecievedFinalContentHeight(
            *this, calculatedContentHeightFrom(event->messageLines, available));
    displayMessageAndResizeBubble(event);
    if (!event->isDisplayedOnce && m_delegate)
        m_delegate->userChatBubbleTableViewCellDidFinishDisplaying(*this, event);
}

void UserChatBubbleTableViewCell::displayMessageAndResizeBubble(const ChatEventPtr &event)
{
    const QString text = answerText(event);
    m_answerLabel->setText(text);
    m_textWidth = boundingRectFor(text, availableWidth(width())).width();
    // For a cell 375 wide and text 100 wide the left edge is 375 - (100 + 55 + 32) = 188. The
    // right edge stays at 375 - 32 = 343, so longer text moves only the left one.
    m_bubbleLeading = width() - (m_textWidth + Margins::messageLabelTrailingToSuperView + Config::bubbleTrailingInset);
    layoutLabel();
    update();
}

void UserChatBubbleTableViewCell::resizeEvent(QResizeEvent *event)
{
    platform::TableViewCell::resizeEvent(event);
    // Only positions follow the new width; the text width stays as last measured for display, or 0
    // before that.
    m_bubbleLeading = width() - (m_textWidth + Margins::messageLabelTrailingToSuperView + Config::bubbleTrailingInset);
    layoutLabel();
}

void UserChatBubbleTableViewCell::layoutLabel()
{
    // The label is exactly as wide as the text, against the trailing margin: right-aligned.
    const qreal textWidth = std::ceil(m_textWidth) + 1;
    // The text width was rounded up with one unit to spare, so that going to whole pixels does not
    // make the label wrap its text again.
    const qreal left = width() - Margins::messageLabelTrailingToSuperView - textWidth;
    const qreal labelHeight = height() - Margins::messageLabelTopMarginToSuperView - Margins::messageLabelBottomMarginToSuperView;
    m_answerLabel->setGeometry(int(std::floor(left)), int(Margins::messageLabelTopMarginToSuperView), int(textWidth),
                               std::max(0, int(std::ceil(labelHeight))));
}

// A cell 107 high leaves the label 107 - 20 - 65 = 22, from 20 to 42; the bubble reaches 10
// further above and below, from 10 to 52, and the 55 under it stay clear.
void UserChatBubbleTableViewCell::paintEvent(QPaintEvent *event)
{
    platform::TableViewCell::paintEvent(event);
    // The bubble is part of the cell whatever it holds: an empty answer still shows one.
    const QRectF bubble(m_bubbleLeading, Margins::messageLabelTopMarginToSuperView - kBubbleVerticalPadding,
                        width() - Config::bubbleTrailingInset - m_bubbleLeading,
                        height() - Margins::messageLabelTopMarginToSuperView - Margins::messageLabelBottomMarginToSuperView
                            + 2 * kBubbleVerticalPadding);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(bubble, kit::MessageBubble::cornerRadius, kit::MessageBubble::cornerRadius);
    painter.fillPath(path, SVKFFColor::lightBlue());
}

} // namespace ck
