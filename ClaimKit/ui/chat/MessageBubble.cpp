#include "ClaimKit/ui/chat/MessageBubble.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/TextLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace ck {

QFont MessageBubble::messageFont()
{
    return SVKFFFont::Regular.font(kit::MessageBubble::messageFontSize);
}

TextLabel *MessageBubble::makeMessageLabel(QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setObjectName(QStringLiteral("messageLabel"));
    label->setFont(messageFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SVKFFColor::darkText());
    label->setPalette(palette);
    return label;
}

void MessageBubble::paint(QWidget *view)
{
    QPainter painter(view);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = kit::MessageBubble::cornerRadius;
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(view->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(SVKFFColor::lightGrey());
    painter.setBrush(SVKFFColor::white());
    painter.drawPath(bubble);
}

std::optional<PlaceholderMap> MessageBubble::embedableText(const EmbedableContentPtr &content)
{
    const auto text = std::dynamic_pointer_cast<EmbedableTextContent>(content);
    return text ? text->embedableText() : std::nullopt;
}

QString MessageBubble::filledText(const ChatEventPtr &event, const EmbedableContentPtr &content)
{
    const auto placeholders = embedableText(content);
    return placeholders ? replacingPlaceholders(event->messageText(), *placeholders) : event->messageText();
}

} // namespace ck
