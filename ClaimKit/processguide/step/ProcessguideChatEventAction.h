#pragma once

#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/processguide/document/ProcessguideQuestionControlType.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ck {

// An answer action that carries one process-guide answer's data beside the chat action's fields.
// No step builds one today: the guide's questions are answered through the button, list and text
// actions. Its answer text is its title, whatever the value.
class ProcessguideChatEventAction final : public ChatEventActionType {
public:
    ProcessguideChatEventAction(QString id, QString title, std::optional<QString> trailingEventId, bool leadsToModalEvent,
                                bool visible, ActionCommandProviderPtr command, std::any commandHandOffAttributes,
                                QString dataType, QString questionCode, ProcessguideQuestionControlType controlType,
                                std::vector<ListInputValue> values);
    // Not part of this type: no script holds process-guide actions. Ends the process.
    [[noreturn]] static std::shared_ptr<ProcessguideChatEventAction> fromJson(const QJsonObject &json);

    ChatEventActionPtr clone() const override { return std::make_shared<ProcessguideChatEventAction>(*this); }

    const QString &dataType() const { return m_dataType; }
    const QString &questionCode() const { return m_questionCode; }
    ProcessguideQuestionControlType controlType() const { return m_controlType; }
    const std::vector<ListInputValue> &values() const { return m_values; }

private:
    QString m_dataType;
    QString m_questionCode;
    ProcessguideQuestionControlType m_controlType;
    std::vector<ListInputValue> m_values;
};

} // namespace ck
