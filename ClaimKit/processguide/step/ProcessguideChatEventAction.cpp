/*
 * Builds an answer action in two parts: the initialiser list takes the guide's own data, and
 * assignCommonFields receives the rest. Creation from JSON ends the process instead.
 */
#include "ClaimKit/processguide/step/ProcessguideChatEventAction.h"

#include <platform/core/FatalError.h>

namespace ck {

ProcessguideChatEventAction::ProcessguideChatEventAction(QString actionId, QString actionTitle,
                                                         std::optional<QString> trailing, bool modal, bool isVisible,
                                                         ActionCommandProviderPtr command, std::any handOff,
                                                         QString dataType, QString questionCode,
                                                         ProcessguideQuestionControlType controlType,
                                                         std::vector<ListInputValue> values)
    : m_dataType(std::move(dataType)), m_questionCode(std::move(questionCode)), m_controlType(controlType),
      m_values(std::move(values))
{
    // The argument order differs from the constructor's: visibility goes last here, after the
    // command and the hand-off data.
    assignCommonFields(std::move(actionId), std::move(actionTitle), std::move(trailing), modal, std::move(command),
                       std::move(handOff), isVisible);
}

std::shared_ptr<ProcessguideChatEventAction> ProcessguideChatEventAction::fromJson(const QJsonObject &)
{
    // The declaration is [[noreturn]], so this call must not come back; no return value follows
    // it.
    platform::fatalError(QStringLiteral("Unimplemented"));
}

} // namespace ck
