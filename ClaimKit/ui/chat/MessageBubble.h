#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/EmbedableContent.h"

#include <QFont>

#include <optional>

class QWidget;

namespace platform {
class Label;
}

namespace ck {


// What the operator's text and picture bubbles share: their look and their text.
struct MessageBubble {
    // The regular cut at 18 points, for drawing and for measuring.
    static QFont messageFont();
    // A message label as the bubbles' nibs hold it: no text, wrapping, dark regular text.
    static platform::Label *makeMessageLabel(QWidget *parent);
    // The bubble behind the content: filled, rounded, outlined.
    static void paint(QWidget *view);
    // The placeholder texts that content carries for the message, when it is text content.
    static std::optional<PlaceholderMap> embedableText(const EmbedableContentPtr &content);
    // The event's message text with those placeholders filled.
    static QString filledText(const ChatEventPtr &event, const EmbedableContentPtr &content);
};

} // namespace ck
