#pragma once

#include "ClaimKit/chat/ChatEventPresentationType.h"
#include "ClaimKit/chat/ChatInputControllType.h"
#include "ClaimKit/chat/EmbedableContent.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"
#include "ClaimKit/model/ValueRecords.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace ck {

class ChatEventType;
using ChatEventPtr = std::shared_ptr<ChatEventType>;

// One step of a chat: what the operator says or shows and which answers follow. Events are values:
// every hand-out is a copy (clone()), and changing a copy leaves the original alone. The scripted
// record is ChatEvent; other kinds (process-guide questions) derive from this class and add fields.
class ChatEventType {
public:
    virtual ~ChatEventType() = default;
    virtual ChatEventPtr clone() const = 0;
    // The element as a chat event (a copy), for the chat table's rows.
    ChatEventPtr chatEvent() const { return clone(); }

    QString id;
    QStringList messageLines;
    std::optional<QStringList> actionIds;
    std::optional<QString> continuingEventId;
    ChatEventPresentationType presentation = ChatEventPresentationType::OperatorMessageBubble;
    std::optional<QString> contentIdentifier;
    bool visible = true;
    bool isDisplayedOnce = false;
    EmbedableContentProviderPtr embedableContentProvider;
    std::optional<double> contentHeight;
    EmbedableContentPtr embedableContent;
    bool isMultiselect = false;
    QString controllType = QStringLiteral("ButtonInput");
    DataType dataType = DataType::String;
    std::optional<QMap<QString, QString>> interfaceSettings;

    ChatInputControllType inputControlType() const;
    ChatEventPresentationType presentationType() const { return presentation; }
    bool hasActions() const { return actionIds && !actionIds->isEmpty(); }
    bool hasEmbedableContentProvider() const { return embedableContentProvider != nullptr; }
    bool hasEmbedableContent() const { return embedableContent != nullptr; }
    bool hasContentHeight() const { return contentHeight.has_value(); }
    void setVisible(bool isVisible) { visible = isVisible; }
    // The message lines as one text, a blank line between two lines.
    QString messageText() const;
    // A copy whose content provider is the store's provider for this event's id (also when that is
    // none); without a store an unchanged copy.
    ChatEventPtr attachingContentProvider(const EmbedableContentProviderStore *store) const;
    // Asks the provider for the content; without one completes at once with nothing.
    void fetchEmbedableContent(EmbedableContentProvider::ContentCompletion completion) const;
    // A readable dump of the record for logs and error texts.
    QString printedForm() const;

protected:
    ChatEventType() = default;
    ChatEventType(const ChatEventType &) = default;
    ChatEventType &operator=(const ChatEventType &) = default;
};

// The scripted chat event.
class ChatEvent final : public ChatEventType {
public:
    // The keys of an event object in a chat script ("interfaceSettings" is read under its literal key).
    enum class JSONKey { id, presentationTypeId, messageLines, actionIds, continuingEventId, contentIdentifier,
                         controlType, isMultiselect, dataType };

    ChatEvent() = default;
    // The customer's answer bubble.
    static std::shared_ptr<ChatEvent> answerBubble(QStringList messageLines, QString id = QString(),
                                                   std::optional<QStringList> actionIds = std::nullopt,
                                                   std::optional<QString> continuingEventId = std::nullopt);
    // One event object of a chat script; nothing when "id" or "presentationTypeId" is missing or
    // mistyped, or when "dataType" names no data type. An integer "presentationTypeId" that names
    // no presentation type is a fatal error naming the value and the event.
    static std::shared_ptr<ChatEvent> fromJson(const QJsonObject &json);

    ChatEventPtr clone() const override { return std::make_shared<ChatEvent>(*this); }
};

template <>
struct RawValues<ChatEvent::JSONKey> {
    using K = ChatEvent::JSONKey;
    static constexpr std::array<std::pair<K, const char *>, 9> table{{
        {K::id, "id"}, {K::presentationTypeId, "presentationTypeId"}, {K::messageLines, "messageLines"},
        {K::actionIds, "actionIds"}, {K::continuingEventId, "continuingEventId"},
        {K::contentIdentifier, "contentIdentifier"}, {K::controlType, "controlType"},
        {K::isMultiselect, "isMultiselect"}, {K::dataType, "dataType"},
    }};
};

} // namespace ck
