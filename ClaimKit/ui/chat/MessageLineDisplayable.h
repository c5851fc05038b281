#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/EmbedableContent.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Label;
}

namespace ck {

class GenericMessageContentView;
class GenericMessageContentViewDelegate;

// A content view that shows an event's message lines in one label: all at once, or one line after
// another as if typed, each line after a typing pause that the hosting cell draws. Conformers are
// content views; they call displayMessageLines() from their configure().
class MessageLineDisplayable {
public:
    virtual ~MessageLineDisplayable() = default;

    virtual platform::Label *messageLabel() const = 0;
    virtual GenericMessageContentViewDelegate *delegate() const = 0;
    // Runs when the first line is on screen (before the text of a display that is not animated).
    std::function<void()> didDisplayFirstMessageLineCallback;

    // Not animated: the callback, then the whole text at once (placeholders filled when given),
    // nothing reported. Animated: for each line the delegate's typing pause for the line's words
    // (placeholders filled first), then the line below the earlier ones after a blank line; the
    // first line also runs the callback and is reported; after the last line the display is
    // reported finished. Without a delegate an animated display shows nothing.
    void displayMessageLines(const ChatEventPtr &event, const std::optional<PlaceholderMap> &embedableText, bool animated);
    // Whether a line of the message is on screen.
    bool hasDisplayedText() const;

protected:
    // The view the reports name: the conformer itself.
    virtual GenericMessageContentView &displayingView() = 0;

private:
    struct LineRun;
    static void showNextMessageLine(const std::shared_ptr<LineRun> &run);

    // Pending typing pauses hold only a weak reference, so a display outlived by its view stops.
    std::shared_ptr<MessageLineDisplayable *> m_self = std::make_shared<MessageLineDisplayable *>(this);
};

} // namespace ck
