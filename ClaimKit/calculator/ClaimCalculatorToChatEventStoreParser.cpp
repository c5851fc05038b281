#include "ClaimKit/calculator/ClaimCalculatorToChatEventStoreParser.h"

#include "ClaimKit/calculator/ClaimCalculatorEmbedableContentProvider.h"
#include "ClaimKit/chat/ChatEventPresentationType.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

namespace ck {

namespace {

// The texts read differently for names that already say "utgifter" (lower case, as received).
bool namesExpenses(const QString &calculatorName)
{
    return calculatorName.contains(QStringLiteral("utgifter"), Qt::CaseSensitive);
}

} // namespace

QString ClaimCalculatorToChatEventStoreParser::questionText(const QString &calculatorName)
{
    const QString name = calculatorName.toLower();
    return namesExpenses(calculatorName)
        ? QStringLiteral("Har du hatt noen %1 i forbindelse med denne saken?").arg(name)
        : QStringLiteral("Har du hatt utgifter knyttet til %1 i forbindelse med denne saken?").arg(name);
}

QString ClaimCalculatorToChatEventStoreParser::gridText(const QString &calculatorName)
{
    const QString name = calculatorName.toLower();
    return namesExpenses(calculatorName) ? QStringLiteral("Her kan du legge til dine %1.").arg(name)
                                         : QStringLiteral("Her kan du legge til utgiftene du har hatt i forbindelse med %1.").arg(name);
}

std::pair<std::vector<ChatEventPtr>, std::vector<ChatEventActionPtr>>
ClaimCalculatorToChatEventStoreParser::eventsAndActions(const std::vector<ClaimCalculator> &calculators)
{
    std::vector<ChatEventPtr> events;
    std::vector<ChatEventActionPtr> actions;
    for (std::size_t i = 0; i < calculators.size(); ++i) {
        const ClaimCalculator &calculator = calculators[i];
        const std::optional<QString> next = i + 1 < calculators.size() ? std::optional(calculators[i + 1].code) : std::nullopt;
        const QString yesId = calculator.code + QStringLiteral("-affermative");
        const QString noId = calculator.code + QStringLiteral("-negative");
        const QString gridId = calculator.code + QStringLiteral("-modal");
        const QString question = questionText(calculator.name);

        auto yes = std::make_shared<ButtonInputAction>(yesId, QStringLiteral("Ja"), gridId, true, nullptr, std::any(), true,
                                                       QVariant(yesId));
        auto no = std::make_shared<ButtonInputAction>(noId, QStringLiteral("Nei"), next, false, nullptr, std::any(), true,
                                                      QVariant(noId));
        auto questionEvent = std::make_shared<ProcessguideChatEvent>(
            calculator.code, question, QStringList{yesId, noId}, std::nullopt,
            rawValue(ChatEventPresentationType::OperatorMessageBubble), calculator.code, DataType::String,
            ProcessguideQuestionControlType::RadioButton, false, true, nullptr);
        // The chat's cell measures the bubble for a question without a preset height; the fixed
        // height process-guide events start with cuts the question's second line off.
        questionEvent->contentHeight.reset();

        auto gridQuestion = std::make_shared<ProcessguideQuestion>();
        gridQuestion->code = calculator.code;
        gridQuestion->controlType = ProcessguideQuestionControlType::RadioButton;
        gridQuestion->dataType = DataType::String;
        gridQuestion->required = true;
        gridQuestion->visible = true;
        gridQuestion->sequence = 1;
        gridQuestion->label = question;
        gridQuestion->questions = calculator.columnQuestions();
        auto gridEvent = std::make_shared<ProcessguideChatEvent>(
            gridId, gridText(calculator.name), QStringList(), QStringLiteral("Grid"), rawValue(ChatEventPresentationType::Modal),
            calculator.code, DataType::String, ProcessguideQuestionControlType::CalculatorGrid, false, true, gridQuestion);
        gridEvent->continuingEventId = next;
        gridEvent->embedableContentProvider = std::make_shared<ClaimCalculatorEmbedableContentProvider>(calculator);

        events.push_back(questionEvent);
        events.push_back(gridEvent);
        actions.push_back(yes);
        actions.push_back(no);
    }
    return {std::move(events), std::move(actions)};
}

} // namespace ck
