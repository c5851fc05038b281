/*
 * Runs a status card row through a small state machine: configure loads the named content view and
 * feeds the event in, and feed carries out the command that comes back, which is to prepare
 * content, display it or report a failure. Preparing leaves the main thread and comes back to it
 * with another input to feed. The generation counter ties these steps together: configure and
 * prepareForReuse raise it, and a delayed answer is used only if it still carries the current
 * number.
 */
#include "ClaimKit/ui/chat/StatusCardTableViewCell.h"

#include "ClaimKit/chat/EmbedableContentProvider.h"
#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/chat/StatusCardTableViewCellDelegate.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/dispatch/Dispatch.h"

#include <QPointer>
#include <QResizeEvent>

namespace ck {

namespace {
using Constants = StatusCardTableViewCell::Config::Constants;
} // namespace

StatusCardTableViewCell::StatusCardTableViewCell(QWidget *parent)
    : platform::TableViewCell(parent), m_host(new GenericMessageContentView(this))
{
    setSelectionStyle(SelectionStyle::None);
    setObjectName(QStringLiteral("StatusCardTableViewCell"));
    m_host->setObjectName(QStringLiteral("genericMessageContentView"));
    layoutHost();
}

StatusCardTableViewCell::~StatusCardTableViewCell() = default;

void StatusCardTableViewCell::configure(const ChatEventPtr &event)
{
    // Raised before anything else so that answers still on their way for the previous event no
    // longer match. If this takes the cell from generation 4 to 5, an answer that carries 4 is
    // ignored.
    ++m_generation;
    m_event = event;
    m_host->setDelegate(this);
    // A script that names no card, or one this build does not have, is bad input: the row fails
    // like content that cannot be prepared (the screen removes it and shows the chat's error
    // step) instead of ending the app.
    const QString contentIdentifier = event->contentIdentifier.value_or(QString());
    if (contentIdentifier.isEmpty() || !ChatScreenRegistry::shared().hasContentView(contentIdentifier)) {
        m_host->prepareForReuse();
        failLater(event, QStringLiteral("No status card named \"%1\"").arg(contentIdentifier));
        return;
    }
    m_host->loadContentViewFrom(contentIdentifier);
    // The content view has just been replaced, so the host is laid out again before the event is
    // fed, which can display the card within this same call.
    layoutHost();
    feed(EmbedaleContentPreperationState::RecievedEvent{event});
}

void StatusCardTableViewCell::failLater(const ChatEventPtr &event, const QString &reason)
{
    // The table is still asking for this cell; the screen deletes the row on the report, so the
    // report waits for the next turn of the main queue.
    const QPointer<StatusCardTableViewCell> self(this);
    const std::uint64_t generation = m_generation;
    platform::MainQueue::async(self, [self, generation, event, reason] {
        // The cell may have been configured again or readied for reuse since; a report now would
        // concern an event that this cell has left behind.
        if (self->m_generation != generation)
            return;
        self->feed(EmbedaleContentPreperationState::FailedToPrepareEmbedableContent{
            EmbedableContentProviderError::failedToProvideContent(reason), event});
    });
}

void StatusCardTableViewCell::feed(const EmbedaleContentPreperationState::InputEvent &input)
{
    // The command is held by value, so the calls below may feed the machine again. At most one
    // branch runs for an input.
    const auto command = m_contentState.transition(input);
    if (auto *prepare = std::get_if<EmbedaleContentPreperationState::PrepareEmbedableContent>(&command)) {
        this->prepare(prepare->event);
    } else if (auto *show = std::get_if<EmbedaleContentPreperationState::DisplayEvent>(&command)) {
        display(show->event, show->embedableContent);
    } else if (auto *failed = std::get_if<EmbedaleContentPreperationState::HandePreparingEmbedableContentFailed>(&command)) {
        if (m_delegate)
            m_delegate->statusCardTableViewCellFailedToPrepareEmbedableContentWith(*this, failed->error, failed->event);
    }
}

void StatusCardTableViewCell::prepare(const ChatEventPtr &event)
{
    EmbedableContentProviderPtr provider = event->embedableContentProvider;
    if (m_delegate)
        m_delegate->statusCardTableViewCellWillPrepareEmbedableContentFor(*this, event);
    const QPointer<StatusCardTableViewCell> self(this);
    const std::uint64_t generation = m_generation;
    // The provider runs off the main thread, and its callback does no more than queue the result:
    // the cell, its event and the delegate are touched on the main queue, whichever thread the
    // answer comes from.
    platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [self, provider, event, generation] {
        provider->prepareContent([self, event, generation](EmbedableContentPtr content, OptionalError error) {
            platform::MainQueue::async(self, [self, event, generation, content, error] {
                // An answer for a row this cell no longer shows is dropped; the row prepares
                // again when it comes back on screen.
                if (self->m_generation != generation)
                    return;
                if (error) {
                    self->feed(EmbedaleContentPreperationState::FailedToPrepareEmbedableContent{*error, event});
                    return;
                }
                // The generation matched, so m_event is still the event the request was made for.
                // The content is kept on it first, so the event handed to the delegate already has
                // it.
                self->m_event->embedableContent = content;
                if (self->m_delegate)
                    self->m_delegate->statusCardTableViewCellDidPrepareEmbedableContent(*self, content, self->m_event);
                // The delegate call may have deleted this cell or configured it for another row,
                // so both are checked again before the state machine gets the content.
                if (self && self->m_generation == generation)
                    self->feed(EmbedaleContentPreperationState::EmbedableContentPrepared{content, self->m_event});
            });
        });
    });
}

void StatusCardTableViewCell::display(const ChatEventPtr &event, const EmbedableContentPtr &content)
{
    // Measured only while the event has no height, so displaying the same event again repeats
    // neither the work nor the report.
    if (!event->hasContentHeight()) {
        const qreal contentWidth = width() - Constants::contentViewLeftAndRightMargin;
        const qreal height = m_host->calculatedHeight(event, content, contentWidth) + Constants::contentViewTopMargin
                             + Constants::contentViewBottomMargin;
        event->contentHeight = height;
        if (m_delegate)
            m_delegate->statusCardTableViewCellRecievedFinalContentHeight(*this, height);
    }
    m_host->configure(event, content, !event->isDisplayedOnce);
}

void StatusCardTableViewCell::prepareForReuse()
{
    platform::TableViewCell::prepareForReuse();
    m_host->prepareForReuse();
    // Drops provider answers and delayed failure reports that are still pending, even before the
    // cell is configured for another row.
    ++m_generation;
}

void StatusCardTableViewCell::genericMessageContentViewDidDisplayFirstMessageLineFor(GenericMessageContentView &,
                                                                                     const ChatEventPtr &)
{
}

void StatusCardTableViewCell::genericMessageContentViewDidDisplayAllMessageLinesFor(GenericMessageContentView &,
                                                                                    const ChatEventPtr &event)
{
    if (m_delegate)
        m_delegate->statusCardTableViewCellDidFinishDisplaying(*this, event);
}

void StatusCardTableViewCell::animateBotTyping(double, std::function<void()> completion)
{
    if (completion)
        completion();
}

void StatusCardTableViewCell::resizeEvent(QResizeEvent *event)
{
    platform::TableViewCell::resizeEvent(event);
    layoutHost();
}

void StatusCardTableViewCell::layoutHost()
{
    const int top = int(Constants::contentViewTopMargin);
    const int side = int(Constants::contentViewLeftAndRightMargin / 2);
    // The host takes the cell less its margins; a cell smaller than those gives a size of zero
    // rather than a negative one.
    m_host->setGeometry(side, top, std::max(0, width() - 2 * side),
                        std::max(0, height() - top - int(Constants::contentViewBottomMargin)));
}

} // namespace ck
