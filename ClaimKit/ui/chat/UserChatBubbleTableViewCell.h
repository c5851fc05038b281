#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "platform/ui/TableViewCell.h"

#include <QSizeF>

namespace platform {
class Label;
}

namespace ck {

class UserChatBubbleTableViewCellDelegate;

// The customer's answer: the answer text right-aligned in a bubble that grows leftwards with the
// text. On a first display it reports the row height, then that the answer is shown.
class UserChatBubbleTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    struct Config {
        struct ConstraintConstants {
            static constexpr qreal messageLabelTopMarginToSuperView = 20;
            static constexpr qreal messageLabelBottomMarginToSuperView = 65;
            static constexpr qreal messageLabelLeadingToSuperView = 55;
            static constexpr qreal messageLabelTrailingToSuperView = 55;
        };
        // The bubble's trailing edge stands this far in from the cell's.
        static constexpr qreal bubbleTrailingInset = 32;
    };

    explicit UserChatBubbleTableViewCell(QWidget *parent = nullptr);

    // Not owned: the chat table model.
    UserChatBubbleTableViewCellDelegate *delegate() const { return m_delegate; }
    void setDelegate(UserChatBubbleTableViewCellDelegate *delegate) { m_delegate = delegate; }

    void configure(const ChatEventPtr &event);

    // The size the answer text takes when laid out right-aligned at `width` in the regular font
    // at 18 points (wrapped at words, and inside a word longer than a line).
    static QSizeF boundingRectFor(const QString &text, qreal width);
    // The row height for the lines at `width`: the text's height plus 20 above and 65 below.
    static qreal calculatedContentHeightFrom(const QStringList &messageLines, qreal width);

    platform::Label *answerLabel() const { return m_answerLabel; }
    qreal chatBubbleLeadingConstant() const { return m_bubbleLeading; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void displayMessageAndResizeBubble(const ChatEventPtr &event);
    void layoutLabel();

    platform::Label *m_answerLabel;
    UserChatBubbleTableViewCellDelegate *m_delegate = nullptr;
    qreal m_bubbleLeading = 0;
    qreal m_textWidth = 0;
};

} // namespace ck
