#pragma once

#include "ClaimKit/chat/ContentPreparationState.h"
#include "ClaimKit/ui/chat/GenericMessageContentViewDelegate.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "platform/ui/TableViewCell.h"

#include <cstdint>

namespace ck {

class GenericMessageContentView;
class StatusCardTableViewCellDelegate;

// The chat row of a status card: a self-contained panel that a chat step shows at its end (the
// next step of a car claim, the outcome of a travel claim). The row hosts the content view that
// the event's content identifier names, has the event's content made by its provider off the
// main thread when the event has none yet, measures the row once and tells its delegate, the chat
// table model, when the card has been shown. Main thread only.
class StatusCardTableViewCell : public platform::TableViewCell, public GenericMessageContentViewDelegate {
    Q_OBJECT
public:
    struct Config {
        struct Constants {
            static constexpr qreal contentViewTopMargin = kit::StatusCardRow::contentViewTopMargin;
            static constexpr qreal contentViewBottomMargin = kit::StatusCardRow::contentViewBottomMargin;
            static constexpr qreal contentViewLeftAndRightMargin = kit::StatusCardRow::contentViewLeftAndRightMargin;
        };
    };

    explicit StatusCardTableViewCell(QWidget *parent = nullptr);
    ~StatusCardTableViewCell() override;

    // Not owned: the chat table model, which outlives its table's cells.
    StatusCardTableViewCellDelegate *delegate() const { return m_delegate; }
    void setDelegate(StatusCardTableViewCellDelegate *delegate) { m_delegate = delegate; }

    // Shows `event` (the cell's own copy) in a newly loaded content view; prepares its content first
    // when the event has a provider and no content yet.
    void configure(const ChatEventPtr &event);
    void prepareForReuse() override;

    GenericMessageContentView *genericMessageContentView() const { return m_host; }
    EmbedaleContentPreperationState::State contentState() const { return m_contentState.state(); }

    // GenericMessageContentViewDelegate. The cards show no lines one by one; a content view that
    // asks for typing gets its answer at once, so it never waits on this row.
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
    void failLater(const ChatEventPtr &event, const QString &reason);
    void layoutHost();

    GenericMessageContentView *m_host;
    EmbedaleContentPreperationState m_contentState;
    StatusCardTableViewCellDelegate *m_delegate = nullptr;
    ChatEventPtr m_event;
    // Counts configurations: a provider's answer for an earlier event is dropped once the cell
    // shows another row.
    std::uint64_t m_generation = 0;
};

} // namespace ck
