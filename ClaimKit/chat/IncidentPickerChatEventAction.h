#pragma once

#include "ClaimKit/chat/ChatEventAction.h"

namespace ck {

// The incident picker's answer button, built in code from a picker entry (never from a script).
class IncidentPickerChatEventAction final : public ButtonInputActionType {
public:
    IncidentPickerChatEventAction(QString id, QString title, std::optional<QString> trailingEventId,
                                  bool leadsToModalEvent, ActionCommandProviderPtr actionCommandProvider,
                                  std::any commandHandOffAttributes, bool visible,
                                  std::optional<QString> proccessGuideId, std::optional<QString> accidentGroup,
                                  std::optional<QString> value);
    // Picker actions never come from a chat script: a fatal error.
    [[noreturn]] static std::shared_ptr<IncidentPickerChatEventAction> fromJson(const QJsonObject &json);

    ChatEventActionPtr clone() const override { return std::make_shared<IncidentPickerChatEventAction>(*this); }
    QVariant value() const override { return m_value ? QVariant(*m_value) : QVariant(); }

    std::optional<QString> proccessGuideId;
    std::optional<QString> accidentGroup;

private:
    std::optional<QString> m_value;
};

} // namespace ck
