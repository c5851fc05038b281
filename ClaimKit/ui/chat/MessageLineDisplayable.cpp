/*
 * Puts an event's text into one label, either whole or as a chain of timed lines. Each animated
 * display has its own LineRun: showNextMessageLine takes a line from it, asks the delegate for a
 * typing pause, and is called again from that pause's completion until no line is left. Every step
 * first checks that the view still exists.
 */
#include "ClaimKit/ui/chat/MessageLineDisplayable.h"

#include "ClaimKit/core/Utilities.h"
#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/chat/GenericMessageContentViewDelegate.h"
#include "platform/core/FatalError.h"
#include "platform/ui/Label.h"

#include <QStringList>

namespace ck {

namespace {

// Showing text without a label ends the process, whereas hasDisplayedText counts a missing label
// as nothing shown.
platform::Label &requiredLabel(const MessageLineDisplayable &view)
{
    platform::Label *label = view.messageLabel();
    if (!label)
        platform::fatalError(QStringLiteral("A message content view has no messageLabel to show its lines in"));
    return *label;
}

QString filled(const QString &text, const std::optional<PlaceholderMap> &embedableText)
{
    return embedableText ? replacingPlaceholders(text, *embedableText) : text;
}

} // namespace

bool MessageLineDisplayable::hasDisplayedText() const
{
    const platform::Label *label = messageLabel();
    return label && !label->text().isEmpty();
}

// One animated display: the lines still to show, consumed from the front.
struct MessageLineDisplayable::LineRun {
    // Points at the view's own m_self, so it expires when the view is destroyed.
    std::weak_ptr<MessageLineDisplayable *> view;
    ChatEventPtr event;
    std::optional<PlaceholderMap> embedableText;
    QStringList remainingLines;
};

void MessageLineDisplayable::displayMessageLines(const ChatEventPtr &event,
                                                 const std::optional<PlaceholderMap> &embedableText, bool animated)
{
    if (!animated) {
        if (didDisplayFirstMessageLineCallback)
            didDisplayFirstMessageLineCallback();
        requiredLabel(*this).setText(filled(event->messageText(), embedableText));
        // Setting the label's text does not by itself repaint the view around it, whose bubble
        // depends on that text.
        displayingView().update();
        return;
    }
    auto run = std::make_shared<LineRun>();
    run->view = m_self;
    run->event = event;
    run->embedableText = embedableText;
    // The run consumes its own copy; the event's list stays whole for the first-line test.
    run->remainingLines = event->messageLines;
    showNextMessageLine(run);
}

void MessageLineDisplayable::showNextMessageLine(const std::shared_ptr<LineRun> &run)
{
    const auto alive = run->view.lock();
    if (!alive)
        return;
    MessageLineDisplayable &self = **alive;
    GenericMessageContentViewDelegate *delegate = self.delegate();
    // Reached after the last line, and at once for an event without lines, which is then reported
    // finished with no first-line report.
    if (run->remainingLines.isEmpty()) {
        if (delegate)
            delegate->genericMessageContentViewDidDisplayAllMessageLinesFor(self.displayingView(), run->event);
        return;
    }
    // Must be worked out before takeFirst shortens the list. With three lines the first pass
    // compares 3 with 3, the next 2 with 3.
    const bool isFirstLine = run->remainingLines.size() == run->event->messageLines.size();
    const QString line = filled(run->remainingLines.takeFirst(), run->embedableText);
    const double typingTime = typingDuration(line);
    if (!delegate)
        return;
    // The completion shares ownership of the run, which keeps the remaining lines alive during the
    // pause.
    delegate->animateBotTyping(typingTime, [run, line, isFirstLine] {
        const auto alive = run->view.lock();
        if (!alive)
            return;
        MessageLineDisplayable &self = **alive;
        platform::Label &label = requiredLabel(self);
        // Lines "A" and "B" end up as "A", a blank line, then "B".
        label.setText(label.text().isEmpty() ? line : label.text() + QStringLiteral("\n\n") + line);
        if (isFirstLine) {
            // The view around the label (its bubble) shows from now on.
            self.displayingView().update();
            // Running the callback before the report means a picture it sets is in place when the
            // delegate hears of the first line.
            if (self.didDisplayFirstMessageLineCallback)
                self.didDisplayFirstMessageLineCallback();
            if (GenericMessageContentViewDelegate *delegate = self.delegate())
                delegate->genericMessageContentViewDidDisplayFirstMessageLineFor(self.displayingView(), run->event);
        }
        showNextMessageLine(run);
    });
}

} // namespace ck
