/*
 * Turns a list of calculators into linked chat events and button actions. The list is first
 * thinned to calculators whose ids cannot collide, and only then is the chain built, so links
 * never point at one that was left out. The links are plain ids: the yes button names the grid
 * event, while the no button and the grid's continuation name the next calculator's question
 * event. The last calculator's links are empty, which ends the chain here.
 */
#include "ClaimKit/calculator/ClaimCalculatorToChatEventStoreParser.h"

#include "ClaimKit/calculator/ClaimCalculatorEmbedableContentProvider.h"
#include "ClaimKit/chat/ChatEventPresentationType.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

#include <QSet>

#include <algorithm>

namespace ck {

namespace {

// The texts read differently for names that already say "utgifter" (lower case, as received).
bool namesExpenses(const QString &calculatorName)
{
    // "Reiseutgifter" matches, while a name that only starts with a capital "Utgifter" does not.
    // The callers therefore pass the name as received, not their lower-case copy.
    return calculatorName.contains(QStringLiteral("utgifter"), Qt::CaseSensitive);
}

// The calculators whose events can be told apart. A calculator whose code is empty or repeats an
// earlier one's events (two calculators "A", or "A" and "A-modal") is left out: the chat finds
// events by id, so the second would send the customer back to the first for ever.
std::vector<const ClaimCalculator *> distinct(const std::vector<ClaimCalculator> &calculators)
{
    // These pointers lead into the caller's vector, so they hold only while that vector lives and
    // is not resized.
    std::vector<const ClaimCalculator *> kept;
    QSet<QString> used;
    for (const ClaimCalculator &calculator : calculators) {
        // Every id that eventsAndActions derives from a code must be listed here; a new suffix
        // there needs an entry in this list, or clashes on it go unnoticed.
        const QStringList ids{calculator.code, calculator.code + QStringLiteral("-modal"),
                              calculator.code + QStringLiteral("-affermative"), calculator.code + QStringLiteral("-negative")};
        // All four ids are compared, so the order of the input does not matter: "A-modal" after
        // "A" clashes on its bare code, and "A" after "A-modal" clashes on its grid id.
        const bool clash = std::any_of(ids.begin(), ids.end(), [&](const QString &id) { return used.contains(id); });
        if (calculator.code.isEmpty() || clash) {
            CK_LOG_DEBUG(QStringLiteral("Left out claim calculator %1 (%2): its code is empty or already used")
                             .arg(calculator.code, calculator.id));
            continue;
        }
        // Ids are reserved only once the calculator is kept, so one that was left out blocks no
        // later calculator.
        for (const QString &id : ids)
            used.insert(id);
        kept.push_back(&calculator);
    }
    return kept;
}

} // namespace

QString ClaimCalculatorToChatEventStoreParser::questionText(const QString &calculatorName)
{
    const QString name = calculatorName.toLower();
    // "Reiseutgifter" gives "Har du hatt noen reiseutgifter i ...", while "Medisiner" gives "Har
    // du hatt utgifter knyttet til medisiner i ...".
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
ClaimCalculatorToChatEventStoreParser::eventsAndActions(IncidentReporter &claim, const std::vector<ClaimCalculator> &calculators)
{
    std::vector<ChatEventPtr> events;
    std::vector<ChatEventActionPtr> actions;
    const std::vector<const ClaimCalculator *> kept = distinct(calculators);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const ClaimCalculator &calculator = *kept[i];
        // The successor is taken from the kept list. With A, a second A and B as input, the first
        // A leads straight to B, and B leads nowhere.
        const std::optional<QString> next = i + 1 < kept.size() ? std::optional(kept[i + 1]->code) : std::nullopt;
        const QString yesId = calculator.code + QStringLiteral("-affermative");
        const QString noId = calculator.code + QStringLiteral("-negative");
        const QString gridId = calculator.code + QStringLiteral("-modal");
        const QString question = questionText(calculator.name);

        // The button's target is the grid's id, so this string must stay equal to the id gridEvent
        // gets below.
        auto yes = std::make_shared<ButtonInputAction>(yesId, QStringLiteral("Ja"), gridId, true, nullptr, std::any(), true,
                                                       QVariant(yesId));
        auto no = std::make_shared<ButtonInputAction>(noId, QStringLiteral("Nei"), next, false, nullptr, std::any(), true,
                                                      QVariant(noId));
        // The event's id is the bare code, which is what the previous calculator's next refers to.
        // Its two answer ids must match those of the buttons above.
        auto questionEvent = std::make_shared<ProcessguideChatEvent>(
            calculator.code, question, QStringList{yesId, noId}, std::nullopt,
            ChatEventPresentationType::OperatorMessageBubble, calculator.code, DataType::String,
            ProcessguideQuestionControlType::RadioButton, false, true, nullptr);
        // The chat's cell measures the bubble for a question without a preset height; the fixed
        // height process-guide events start with cuts the question's second line off.
        questionEvent->contentHeight.reset();

        // The question handed to the grid event repeats the yes/no question's code and label and
        // carries the calculator's columns as its sub-questions. The question event itself gets
        // none.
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
            gridId, gridText(calculator.name), QStringList(), QStringLiteral("Grid"), ChatEventPresentationType::Modal,
            calculator.code, DataType::String, ProcessguideQuestionControlType::CalculatorGrid, false, true, gridQuestion);
        // Set to the same target as the no button, so both ways through a calculator meet at the
        // same next question.
        gridEvent->continuingEventId = next;
        gridEvent->embedableContentProvider = std::make_shared<ClaimCalculatorEmbedableContentProvider>(claim, calculator);

        events.push_back(questionEvent);
        events.push_back(gridEvent);
        actions.push_back(yes);
        actions.push_back(no);
    }
    return {std::move(events), std::move(actions)};
}

} // namespace ck
