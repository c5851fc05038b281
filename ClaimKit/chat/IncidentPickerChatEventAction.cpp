/*
 * Builds the incident picker's answer button, holding the guide id, accident group and value
 * itself and handing the fields it shares with other buttons to the base; asking for one from JSON
 * ends in a fatal error.
 */
#include "ClaimKit/chat/IncidentPickerChatEventAction.h"

#include <platform/core/FatalError.h>

namespace ck {

IncidentPickerChatEventAction::IncidentPickerChatEventAction(
    QString actionId, QString actionTitle, std::optional<QString> trailing, bool modal,
    ActionCommandProviderPtr command, std::any handOff, bool isVisible, std::optional<QString> guideId,
    std::optional<QString> group, std::optional<QString> buttonValue)
    : proccessGuideId(std::move(guideId)), accidentGroup(std::move(group)), m_value(std::move(buttonValue))
{
    // The initializer list can set only this class's own members, so the inherited ones are filled
    // by this call.
    assignCommonFields(std::move(actionId), std::move(actionTitle), std::move(trailing), modal, std::move(command),
                       std::move(handOff), isVisible);
}

std::shared_ptr<IncidentPickerChatEventAction> IncidentPickerChatEventAction::fromJson(const QJsonObject &)
{
    platform::fatalError(QStringLiteral("Unimplemented"));
}

} // namespace ck
