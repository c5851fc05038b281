#pragma once

#include "ClaimKit/chat/ContentPreparationState.h"
#include "ClaimKit/ui/chat/GenericMessageContentViewDelegate.h"
#include "platform/ui/TableViewCell.h"

#include <QPointer>

#include <cstdint>

namespace ck {

class ChatBotTableViewCellDelegate;
class GenericMessageContentView;
class TypingDotsAnimationView;

// The operator's message row: the typing dots while the event's content is prepared and before each
// line, then the event's own content view (loaded into a host by the event's content identifier).
// It measures the row once per event and reports each step to its delegate, the chat table model.
// Main thread only; the content provider runs on a global queue and its answer comes back here.
class ChatBotTableViewCell : public platform::TableViewCell, public GenericMessageContentViewDelegate {
    Q_OBJECT
public:
    struct Config {
        struct Constants {
            static constexpr qreal messageContentViewTopMargin = 5;
            static constexpr qreal messageContentViewBottomMargin = 105;
            static constexpr qreal messageContentViewLeftAndRightMargin = 60;
            static constexpr qreal animationContainerMaxHeightConstant = 20;
            static constexpr qreal animationContainerMinHeightConstant = 0;
        };
    };

    explicit ChatBotTableViewCell(QWidget *parent = nullptr);
    ~ChatBotTableViewCell() override;

    // Not owned: the chat table model, which outlives its table's cells.
    ChatBotTableViewCellDelegate *delegate() const { return m_delegate; }
    void setDelegate(ChatBotTableViewCellDelegate *delegate) { m_delegate = delegate; }

    // Shows `event` (the cell's own copy): prepares its content first when it needs that.
    void configure(const ChatEventPtr &event);
    // Dots for `seconds` (the container 20 high meanwhile), then the container folds and
    // `completion` runs.
    void showTypingAnimation(double seconds, std::function<void()> completion);
    void prepareForReuse() override;

    GenericMessageContentView *genericMessageContentView() const { return m_host; }
    TypingDotsAnimationView *typingAnimationView() const { return m_dots; }
    qreal animationContainerHeight() const { return m_containerHeight; }
    EmbedaleContentPreperationState::State contentState() const { return m_contentState.state(); }

    void genericMessageContentViewDidDisplayFirstMessageLineFor(GenericMessageContentView &view,
                                                                const ChatEventPtr &event) override;
    void genericMessageContentViewDidDisplayAllMessageLinesFor(GenericMessageContentView &view,
                                                               const ChatEventPtr &event) override;
    void animateBotTyping(double seconds, std::function<void()> completion) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void feed(const EmbedaleContentPreperationState::InputEvent &input);
    void prepare(const ChatEventPtr &event);
    void display(const ChatEventPtr &event, const EmbedableContentPtr &content);
    // Where the host and the dots' container belong at the cell's size.
    QRect hostGeometry() const;
    QRect containerGeometry(const QRect &host) const;
    void layoutParts();
    // The dots' container alone, at once: it opens for typing and folds after it.
    void layoutContainer();
    // The layout pass after the first line: the parts move from where they stand to where they
    // belong over `duration` seconds, following any later change of the cell's size.
    void animateLayout(double duration);

    GenericMessageContentView *m_host;
    QWidget *m_container;
    TypingDotsAnimationView *m_dots;
    qreal m_containerHeight = Config::Constants::animationContainerMinHeightConstant;
    EmbedaleContentPreperationState m_contentState;
    ChatBotTableViewCellDelegate *m_delegate = nullptr;
    ChatEventPtr m_event;
    // Counts configurations: work started for an earlier event (content, typing) checks it and
    // drops its result once the cell shows another row.
    std::uint64_t m_generation = 0;
    bool m_layoutAnimating = false;
    std::uint64_t m_layoutRun = 0;
};

} // namespace ck
