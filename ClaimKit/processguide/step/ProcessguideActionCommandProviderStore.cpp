/*
 * Turns a chat action's value into a choice and stores it in the current report. execute checks
 * the event's type, its question code, the value and the report in that order, and the first that
 * does not hold ends the run. answerValues picks the expected value type from the kind of action.
 * Each path calls the completion exactly once, before execute returns.
 */
#include "ClaimKit/processguide/step/ProcessguideActionCommandProviderStore.h"

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/processguide/step/ProcessguideAnswers.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

#include <QStringList>

#include <optional>
#include <variant>

namespace ck {

namespace {

struct Failure {
    QString reason;
};

// One text becomes a list of one, because a choice holds a list of values. The stored type must be
// exactly QString: a number is refused, though QVariant could convert it. kind only names the
// action in the reason.
std::variant<QStringList, Failure> text(const QVariant &value, const char *kind)
{
    if (value.typeId() != QMetaType::QString)
        return Failure{QStringLiteral("Input value for %1 was not of expected type String ").arg(QLatin1String(kind))};
    return QStringList{value.toString()};
}

// The answer values by the kind of the action, tried in this order.
std::variant<QStringList, Failure> answerValues(const ChatEventActionType &action, const QVariant &value)
{
    if (dynamic_cast<const ButtonInputActionType *>(&action))
        return text(value, "ButtonInputActionType");
    if (dynamic_cast<const ListInputActionType *>(&action)) {
        // An empty list has the right type, so it passes and gives a choice without values.
        if (value.typeId() != QMetaType::QStringList)
            return Failure{QStringLiteral("Input value for ListInputActionType was not of expected type [String] ")};
        return value.toStringList();
    }
    if (dynamic_cast<const TextInputActionType *>(&action))
        return text(value, "TextInputActionType");
    if (dynamic_cast<const GridInputActionType *>(&action)) {
        // A pair of texts (question code, answer); the grid screen records the grid's answers.
        if (value.typeId() != QMetaType::QStringList || value.toStringList().size() != 2)
            return Failure{QStringLiteral("Input value for GridInputActionType was not of expected type (String, String) ")};
        // Only the shape of the pair is checked and its texts are dropped; execute still stores a
        // choice for the event's question, with an empty value list.
        return QStringList();
    }
    if (dynamic_cast<const MultiImageInputAction *>(&action))
        return text(value, "MultiImageInputActionType");
    return Failure{QStringLiteral("Unhandeled ChatEventActionType: ") + action.printedForm()};
}

} // namespace

void ProcessguideActionCommandProviderStore::RegisterProcessguideAnswer::execute(const ChatEventActionType &action,
                                                                                 const QVariant &value,
                                                                                 const ChatEventPtr &event,
                                                                                 Completion completion)
{
    // Holds completion by reference, which works because the lambda is called only while execute
    // runs.
    const auto fail = [&completion](const QString &reason) {
        completion(false, ActionCommandProviderError::failedToExecuteCommand(reason));
    };
    const auto *guideEvent = dynamic_cast<const ProcessguideChatEvent *>(event.get());
    if (!guideEvent) {
        fail(QStringLiteral("Event %1 was not of expected type ProcessguideChatEvent")
                 .arg(event ? event->printedForm() : QStringLiteral("nil")));
        return;
    }
    // Counts as success and comes before the value is looked at, so a value of the wrong type does
    // not fail here.
    if (guideEvent->questionCode.isEmpty()) {
        completion(true, std::nullopt);
        return;
    }
    const auto values = answerValues(action, value);
    if (const Failure *failure = std::get_if<Failure>(&values)) {
        fail(failure->reason);
        return;
    }
    const ProccessguideChoice choice{guideEvent->dataType, guideEvent->questionCode, std::get<QStringList>(values),
                                     guideEvent->questionControlType(), std::nullopt};
    if (!ProcessguideAnswers::storeForCurrentReport(m_claim, {choice})) {
        fail(ProcessguideAnswers::noReportReason());
        return;
    }
    completion(true, std::nullopt);
}

ActionCommandProviderPtr ProcessguideActionCommandProviderStore::actionCommandProvider(const QString &) const
{
    // The id plays no part: the action's type decides in execute how the value is read.
    return std::make_shared<RegisterProcessguideAnswer>(m_claim);
}

} // namespace ck
