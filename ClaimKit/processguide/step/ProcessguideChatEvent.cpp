#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

#include "ClaimKit/processguide/step/QuestionControlTypes.h"

#include <platform/core/FatalError.h>

namespace ck {

ProcessguideChatEvent::ProcessguideChatEvent(QString eventId, QString messageLine, std::optional<QStringList> actions,
                                             std::optional<QString> content, ChatEventPresentationType presentationType, QString code,
                                             DataType type, ProcessguideQuestionControlType controlType, bool multiselect,
                                             bool isVisible, QuestionPtr owningQuestion)
    : questionCode(std::move(code)), question(std::move(owningQuestion))
{
    id = std::move(eventId);
    messageLines = QStringList{std::move(messageLine)};
    actionIds = std::move(actions);
    presentation = presentationType;
    contentIdentifier = content.value_or(QStringLiteral("SMSContentView"));
    visible = isVisible;
    // No preset height: the chat measures the question's text, so a question of two or more lines
    // gets a row that shows all of it (a fixed 180 left room for one line only).
    isMultiselect = multiselect;
    const auto input = QuestionControlTypes::inputControlType(controlType);
    controllType = input ? rawValue(*input) : QString();
    dataType = type;
}

std::shared_ptr<ProcessguideChatEvent> ProcessguideChatEvent::fromJson(const QJsonObject &)
{
    platform::fatalError(QStringLiteral("Unimplemented"));
}

ProcessguideQuestionControlType ProcessguideChatEvent::questionControlType() const
{
    return QuestionControlTypes::questionControlType(inputControlType());
}

QString ProcessguideChatEvent::owningQuestionCode() const
{
    return question ? question->code : questionCode;
}

} // namespace ck
