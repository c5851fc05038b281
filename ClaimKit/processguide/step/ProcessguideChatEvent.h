#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/processguide/document/ProcessguideQuestion.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace ck {

// The chat event of one process-guide question (or of a modal screen that answers it). Besides
// the chat event's fields it carries the question's code, under which the answer is recorded
// (empty for an event whose answer is not recorded), and the question itself for the screens
// that answer it. Built in code only.
class ProcessguideChatEvent final : public ChatEventType {
public:
    using QuestionPtr = std::shared_ptr<const ProcessguideQuestion>;

    // One message line; content identifier "SMSContentView" when none is given; no content height
    // (the chat measures the text); the control type's chat input control as controllType ("" for
    // MultiSelect and CheckBox).
    ProcessguideChatEvent(QString id, QString messageLine, std::optional<QStringList> actionIds,
                          std::optional<QString> contentIdentifier, ChatEventPresentationType presentationType, QString questionCode,
                          DataType dataType, ProcessguideQuestionControlType controlType, bool isMultiselect, bool visible,
                          QuestionPtr question);
    // Not part of this type: no script holds process-guide events. Ends the process.
    [[noreturn]] static std::shared_ptr<ProcessguideChatEvent> fromJson(const QJsonObject &json);

    ChatEventPtr clone() const override { return std::make_shared<ProcessguideChatEvent>(*this); }

    QString questionCode;
    QuestionPtr question;

    // The question control type that controllType stands for (RadioButton for none).
    ProcessguideQuestionControlType questionControlType() const;
    // The code of the question the event belongs to: its question's code, else its question code.
    QString owningQuestionCode() const;
};

} // namespace ck
