#include "ClaimKit/ui/chat/ChatBotTableViewCell.h"

#include "ClaimKit/ui/chat/ChatBotTableViewCellDelegate.h"
#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/TypingDotsAnimationView.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/dispatch/Dispatch.h"

#include <QResizeEvent>

#include <cmath>

namespace ck {

namespace {
using Constants = ChatBotTableViewCell::Config::Constants;
// The dots sit at the bubble's left edge, a little below it.
constexpr int kDotsLeft = 30;
constexpr int kDotsGap = 10;
} // namespace

ChatBotTableViewCell::ChatBotTableViewCell(QWidget *parent)
    : platform::TableViewCell(parent), m_host(new GenericMessageContentView(this)), m_container(new QWidget(this)),
      m_dots(new TypingDotsAnimationView(m_container))
{
    setSelectionStyle(SelectionStyle::None);
    setObjectName(QStringLiteral("ChatBotTableViewCell"));
    m_host->setObjectName(QStringLiteral("genericMessageContentView"));
    m_container->setObjectName(QStringLiteral("typingAnimationViewContainer"));
    m_dots->setObjectName(QStringLiteral("typingAnimationView"));
    m_dots->setDotWidth(kit::TypingDots::dotWidth);
    m_dots->setDotHeight(kit::TypingDots::dotHeight);
    m_dots->setDotSpace(kit::TypingDots::dotSpace);
    m_dots->resize(kit::TypingDots::count * (kit::TypingDots::dotWidth + int(kit::TypingDots::dotSpace)),
                   int(Constants::animationContainerMaxHeightConstant));
    layoutParts();
}

ChatBotTableViewCell::~ChatBotTableViewCell() = default;

void ChatBotTableViewCell::configure(const ChatEventPtr &event)
{
    ++m_generation;
    m_event = event;
    m_host->setDelegate(this);
    // A script that names no content view, or one this build does not have, is bad input: the
    // row fails like content that cannot be prepared (the screen removes it and shows the chat's
    // error step) instead of ending the app. The report waits for the next turn of the main
    // queue: the table is still asking for this cell, and the screen deletes the row on it.
    const QString contentIdentifier = event->contentIdentifier.value_or(QString());
    if (contentIdentifier.isEmpty() || !ChatScreenRegistry::shared().hasContentView(contentIdentifier)) {
        m_host->prepareForReuse();
        const QPointer<ChatBotTableViewCell> self(this);
        const std::uint64_t generation = m_generation;
        platform::MainQueue::async(self, [self, generation, event, contentIdentifier] {
            if (self->m_generation != generation)
                return;
            self->feed(EmbedaleContentPreperationState::FailedToPrepareEmbedableContent{
                EmbedableContentProviderError::failedToProvideContent(
                    QStringLiteral("No content view named \"%1\"").arg(contentIdentifier)),
                event});
        });
        return;
    }
    m_host->loadContentViewFrom(contentIdentifier);
    layoutParts();
    feed(EmbedaleContentPreperationState::RecievedEvent{event});
}

void ChatBotTableViewCell::feed(const EmbedaleContentPreperationState::InputEvent &input)
{
    const auto command = m_contentState.transition(input);
    if (auto *prepare = std::get_if<EmbedaleContentPreperationState::PrepareEmbedableContent>(&command)) {
        this->prepare(prepare->event);
    } else if (auto *show = std::get_if<EmbedaleContentPreperationState::DisplayEvent>(&command)) {
        display(show->event, show->embedableContent);
    } else if (auto *failed = std::get_if<EmbedaleContentPreperationState::HandePreparingEmbedableContentFailed>(&command)) {
        m_dots->stopAnimating();
        if (m_delegate)
            m_delegate->chatBotTableViewFailedToPrepareEmbedableContentWith(*this, failed->error, failed->event);
    }
}

void ChatBotTableViewCell::prepare(const ChatEventPtr &event)
{
    showTypingAnimation(kit::TypingDots::untilStopped, [] {});
    EmbedableContentProviderPtr provider = event->embedableContentProvider;
    if (m_delegate)
        m_delegate->chatBotTableViewWillPrepareEmbedableContentFor(*this, event);
    const QPointer<ChatBotTableViewCell> self(this);
    const std::uint64_t generation = m_generation;
    platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [self, provider, event, generation] {
        provider->prepareContent([self, event, generation](EmbedableContentPtr content, OptionalError error) {
            platform::MainQueue::async(self, [self, event, generation, content, error] {
                // A cell that shows another row by now (reused while the provider worked) drops
                // the answer: it belongs to a row this cell no longer shows. The row prepares
                // again when it comes back on screen.
                if (self->m_generation != generation)
                    return;
                if (error) {
                    self->feed(EmbedaleContentPreperationState::FailedToPrepareEmbedableContent{*error, event});
                    return;
                }
                self->m_event->embedableContent = content;
                if (self->m_delegate)
                    self->m_delegate->chatBotTableViewDidPrepareEmbedableContent(*self, content, event);
                if (self && self->m_generation == generation)
                    self->feed(EmbedaleContentPreperationState::EmbedableContentPrepared{content, self->m_event});
            });
        });
    });
}

void ChatBotTableViewCell::display(const ChatEventPtr &event, const EmbedableContentPtr &content)
{
    m_dots->stopAnimating();
    if (!event->hasContentHeight()) {
        const qreal contentWidth = width() - Constants::messageContentViewLeftAndRightMargin;
        const qreal height = m_host->calculatedHeight(event, content, contentWidth)
                             + Constants::messageContentViewTopMargin + Constants::messageContentViewBottomMargin;
        event->contentHeight = height;
        if (m_delegate)
            m_delegate->chatBotTableViewRecievedFinalContentHeight(*this, height);
    }
    m_host->configure(event, content, !event->isDisplayedOnce);
}

void ChatBotTableViewCell::showTypingAnimation(double seconds, std::function<void()> completion)
{
    m_containerHeight = Constants::animationContainerMaxHeightConstant;
    layoutContainer();
    const QPointer<ChatBotTableViewCell> self(this);
    const std::uint64_t generation = m_generation;
    m_dots->runTypingAnimation(seconds, [self, generation, completion = std::move(completion)] {
        if (!self || self->m_generation != generation)
            return;
        self->m_containerHeight = Constants::animationContainerMinHeightConstant;
        self->layoutContainer();
        if (completion)
            completion();
    });
}

void ChatBotTableViewCell::prepareForReuse()
{
    platform::TableViewCell::prepareForReuse();
    m_host->prepareForReuse();
    // The dots of the row that left must not run on in the row that comes.
    ++m_generation;
    m_dots->stopAnimating();
    m_containerHeight = Constants::animationContainerMinHeightConstant;
}

void ChatBotTableViewCell::genericMessageContentViewDidDisplayFirstMessageLineFor(GenericMessageContentView &,
                                                                                  const ChatEventPtr &)
{
    // The bubble shows from now on: the dots leave its place at once, not across its text.
    if (!m_layoutAnimating)
        layoutContainer();
    animateLayout(kit::ChatCell::firstLineLayoutDuration);
}

void ChatBotTableViewCell::genericMessageContentViewDidDisplayAllMessageLinesFor(GenericMessageContentView &,
                                                                                 const ChatEventPtr &event)
{
    if (m_delegate)
        m_delegate->chatBotTableViewDidFinishDisplaying(*this, event);
}

void ChatBotTableViewCell::animateBotTyping(double seconds, std::function<void()> completion)
{
    showTypingAnimation(seconds, std::move(completion));
}

void ChatBotTableViewCell::resizeEvent(QResizeEvent *event)
{
    platform::TableViewCell::resizeEvent(event);
    layoutParts();
}

QRect ChatBotTableViewCell::hostGeometry() const
{
    const int top = int(Constants::messageContentViewTopMargin);
    const int hostHeight = std::max(0, height() - top - int(Constants::messageContentViewBottomMargin));
    const int hostWidth = std::max(0, width() - int(Constants::messageContentViewLeftAndRightMargin));
    return QRect(int(Constants::messageContentViewLeftAndRightMargin / 3), top, hostWidth, hostHeight);
}

QRect ChatBotTableViewCell::containerGeometry(const QRect &host) const
{
    // While the content is prepared, and while the first line is typed, the host has nothing to
    // show: the dots stand where the bubble will be; afterwards below it.
    const int top = int(Constants::messageContentViewTopMargin);
    const bool hostShows = m_host->contentView() && host.height() > 0 && m_host->showsContent();
    const int containerTop = hostShows ? top + host.height() + kDotsGap : top + kDotsGap;
    return QRect(kDotsLeft, containerTop, m_dots->width(), int(m_containerHeight));
}

void ChatBotTableViewCell::layoutParts()
{
    if (!m_layoutAnimating)
        m_host->setGeometry(hostGeometry());
    layoutContainer();
}

void ChatBotTableViewCell::layoutContainer()
{
    m_container->setVisible(m_containerHeight > 0);
    // A running layout animation moves the parts itself, towards the geometry of this size; the
    // dots' container takes its height at once all the same.
    if (m_layoutAnimating)
        m_container->resize(m_container->width(), int(m_containerHeight));
    else
        m_container->setGeometry(containerGeometry(hostGeometry()));
}

void ChatBotTableViewCell::animateLayout(double duration)
{
    const QRect hostFrom = m_host->geometry();
    const QRect containerFrom = m_container->geometry();
    auto between = [](const QRect &from, const QRect &to, qreal progress) {
        auto mix = [progress](int a, int b) { return int(std::lround(a + (b - a) * progress)); };
        return QRect(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
                     mix(from.height(), to.height()));
    };
    const QPointer<ChatBotTableViewCell> self(this);
    const std::uint64_t run = ++m_layoutRun;
    m_layoutAnimating = true;
    ViewAnimation::animate(
        this, QByteArrayLiteral("layout"), duration,
        [self, hostFrom, containerFrom, between](qreal progress) {
            const QRect host = self->hostGeometry();
            self->m_host->setGeometry(between(hostFrom, host, progress));
            QRect container = between(containerFrom, self->containerGeometry(host), progress);
            container.setHeight(int(self->m_containerHeight));
            self->m_container->setGeometry(container);
        },
        [self, run](bool) {
            // An animation that a later one replaced leaves the parts to that one.
            if (!self || self->m_layoutRun != run)
                return;
            self->m_layoutAnimating = false;
            self->layoutParts();
        });
}

} // namespace ck
