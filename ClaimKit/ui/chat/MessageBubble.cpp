/*
 * Gives the operator's bubbles one font, label setup, background and way of filling placeholders.
 * Measuring uses the same font and filled text as drawing, so a change here moves both together.
 */
#include "ClaimKit/ui/chat/MessageBubble.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "platform/ui/Label.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace ck {

QFont MessageBubble::messageFont()
{
    return SVKFFFont::Regular.font(kit::MessageBubble::messageFontSize);
}

platform::Label *MessageBubble::makeMessageLabel(QWidget *parent)
{
    auto *label = new platform::Label(parent);
    label->setObjectName(QStringLiteral("messageLabel"));
    label->setFont(messageFont());
    label->setTextColor(SVKFFColor::darkText());
    // Every line the text needs, from the top: the row was measured for all of them.
    label->setNumberOfLines(0);
    label->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void MessageBubble::paint(QWidget *view)
{
    QPainter painter(view);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = kit::MessageBubble::cornerRadius;
    QPainterPath bubble;
    // The outline is centred on its path, so half a pixel is taken off each side: in a view 100
    // wide the path runs from 0.5 to 99.5 and the line stays inside 0 to 100.
    bubble.addRoundedRect(QRectF(view->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(SVKFFColor::lightGrey());
    painter.setBrush(SVKFFColor::white());
    painter.drawPath(bubble);
}

std::optional<PlaceholderMap> MessageBubble::embedableText(const EmbedableContentPtr &content)
{
    // Null content and content of another kind both fail the cast and give nullopt, which makes
    // filledText return the message unchanged.
    const auto text = std::dynamic_pointer_cast<EmbedableTextContent>(content);
    return text ? text->embedableText() : std::nullopt;
}

QString MessageBubble::filledText(const ChatEventPtr &event, const EmbedableContentPtr &content)
{
    const auto placeholders = embedableText(content);
    return placeholders ? replacingPlaceholders(event->messageText(), *placeholders) : event->messageText();
}

} // namespace ck
