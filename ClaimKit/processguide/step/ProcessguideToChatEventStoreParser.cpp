/*
 * Builds the chat step question by question: a builder chosen by control type gives one stage, or
 * an opening stage and a modal stage when a separate screen takes the answer. parse runs the
 * builders twice. The first pass has no trailing ids and finds the questions that yield stages
 * with unused ids; the second links each of those to the code of the next. The links hold because
 * an opening event's id is the question's code.
 */
#include "ClaimKit/processguide/step/ProcessguideToChatEventStoreParser.h"

#include "ClaimKit/chat/ChatEventPresentationType.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

#include <QSet>

#include <memory>

namespace ck {

namespace {

using Stage = ProcessguideToChatEventStoreParser::Stage;
using Control = ProcessguideQuestionControlType;
using Question = std::shared_ptr<const ProcessguideQuestion>;
using Trailing = std::optional<QString>;

constexpr auto kBubble = ChatEventPresentationType::OperatorMessageBubble;
constexpr auto kModal = ChatEventPresentationType::Modal;

// Keeps the order of the actions, so the event lists its ids as the builder arranged them.
QStringList idsOf(const std::vector<ChatEventActionPtr> &actions)
{
    QStringList ids;
    for (const ChatEventActionPtr &action : actions)
        ids << action->id;
    return ids;
}

// The callers pass modal as true where the trailing id names the question's own modal event, and
// false where it names the next question.
ChatEventActionPtr button(const QString &id, const QString &title, const Trailing &trailing, bool modal, const QString &value)
{
    return std::make_shared<ButtonInputAction>(id, title, trailing, modal, nullptr, std::any(), true, value);
}

// The question's first event: an operator message offering the stage's actions.
ChatEventPtr opening(const Question &q, const std::vector<ChatEventActionPtr> &actions, const QString &questionCode,
                     Control controlType)
{
    // The id must stay the bare question code, since parse uses that code as the trailing id of
    // the question before. The absent content identifier selects the event's default, and q is
    // passed along so that the event can name its question even when questionCode is empty.
    return std::make_shared<ProcessguideChatEvent>(q->code, q->label, idsOf(actions), std::nullopt, kBubble, questionCode,
                                                   q->dataType, controlType, q->multiSelect, q->visible, q);
}

// The modal event of a screen that answers the question and then leads on to the trailing event.
ChatEventPtr modal(const Question &q, const QString &suffix, const QString &storyboard, Control controlType,
                   bool multiselect, QStringList actionIds, const Trailing &trailing)
{
    // The suffix must be the one used in the opening button's trailing id, or the button would
    // lead to an event that does not exist. The storyboard name takes the place of the default
    // content identifier.
    auto event = std::make_shared<ProcessguideChatEvent>(q->code + suffix, q->label, std::move(actionIds), storyboard,
                                                         kModal, q->code, q->dataType, controlType, multiselect,
                                                         q->visible, q);
    // The modal stages come without actions of their own, so this field holds the link to the next
    // question. It stays empty for the last question.
    event->continuingEventId = trailing;
    return event;
}

// Makes one button per alternative, all leading to the same next question. For question "q1" with
// alternatives coded "A" and "B" the action ids are "q1:A" and "q1:B"; absent alternatives count
// as an empty list.
std::vector<Stage> radioButton(const Question &q, const Trailing &trailing)
{
    std::vector<ChatEventActionPtr> actions;
    for (const ProcessguideAnswer &alternative : q->alternatives.value_or(std::vector<ProcessguideAnswer>()))
        actions.push_back(button(q->code + QLatin1Char(':') + alternative.code, alternative.label, trailing, false, alternative.value));
    ChatEventPtr event = opening(q, actions, q->code, Control::RadioButton);
    // Without alternatives nothing can be chosen: the message is shown and the chat goes on.
    if (actions.empty())
        event->continuingEventId = trailing;
    return {{event, actions}};
}

// Puts all alternatives as rows into a single action whose id is the question's code. Unlike with
// radio buttons, the alternatives' codes are not used, only their labels and values.
std::vector<Stage> dropDown(const Question &q, const Trailing &trailing)
{
    auto action = std::make_shared<ListInputAction>();
    action->id = q->code;
    action->trailingEventId = trailing;
    std::vector<ListInputValue> values;
    for (const ProcessguideAnswer &alternative : q->alternatives.value_or(std::vector<ProcessguideAnswer>()))
        values.push_back({alternative.label, alternative.value});
    action->setValues(std::move(values));
    std::vector<ChatEventActionPtr> actions{action};
    return {{opening(q, actions, q->code, Control::DropDown), actions}};
}

std::vector<Stage> datePicker(const Question &q, const Trailing &trailing, bool time)
{
    // The suffix goes into both the button's trailing id and the modal event's id, which must
    // match. A date question "q1" gets the button "q1-show-date-action", leading to the event
    // "q1-show-event-picker".
    const QString suffix = time ? QStringLiteral("-show-time-picker") : QStringLiteral("-show-event-picker");
    std::vector<ChatEventActionPtr> actions{button(q->code + QStringLiteral("-show-date-action"),
                                                   time ? QStringLiteral("Velg tidspunkt") : QStringLiteral("Velg dato"),
                                                   q->code + suffix, true, QStringLiteral("1"))};
    // The opening event gets an empty question code because pressing its button only opens the
    // picker; the modal event carries the real code for the answer.
    return {{opening(q, actions, QString(), Control::RadioButton), actions},
            {modal(q, suffix, QStringLiteral("IncidentDatePicker"), Control::TextBox, q->multiSelect, {}, trailing), {}}};
}

std::vector<Stage> textBox(const Question &q, const Trailing &trailing)
{
    // Date and time questions leave here for the picker, so the validators below are used for
    // typed text only.
    if (q->dataType == DataType::Date || q->dataType == DataType::Time)
        return datePicker(q, trailing, q->dataType == DataType::Time);
    // Only the first validator is passed on; the pointer stays null when the list is absent or
    // empty.
    std::shared_ptr<const ProcessguideValidator> validator;
    if (q->validators && !q->validators->empty())
        validator = std::make_shared<const ProcessguideValidator>(q->validators->front());
    std::vector<ChatEventActionPtr> actions{
        std::make_shared<TextInputAction>(q->code, QString(), trailing, false, nullptr, std::any(), true, validator)};
    return {{opening(q, actions, q->code, Control::TextBox), actions}};
}

// Grid and calculator-grid questions alike: the modal event's control type is Grid for both. The
// grid screen finishes only with a row, so a grid that is not required can be skipped.
std::vector<Stage> grid(const Question &q, const Trailing &trailing)
{
    // Opening the grid leads to this question's modal event, whereas the skip button below takes
    // the trailing id and so bypasses it.
    std::vector<ChatEventActionPtr> actions{button(q->code + QStringLiteral("-show-grid-action"),
                                                   QStringLiteral("Åpne vindu for å svare"),
                                                   q->code + QStringLiteral("-show-grid"), true, QStringLiteral("1"))};
    if (!q->required)
        actions.push_back(button(q->code + QStringLiteral("-skip-grid"), QStringLiteral("Hopp over"), trailing, false, QString()));
    return {{opening(q, actions, QString(), Control::RadioButton), actions},
            {modal(q, QStringLiteral("-show-grid"), QStringLiteral("Grid"), Control::Grid, false, {}, trailing), {}}};
}

std::vector<Stage> multiImage(const Question &q, const Trailing &trailing)
{
    // Follows the same pattern as grid, but the modal event keeps the question's multiselect
    // setting and lists the question's code as its action id.
    std::vector<ChatEventActionPtr> actions{button(q->code + QStringLiteral("-show-multiimage-action"),
                                                   QStringLiteral("Åpne vindu for å svare"),
                                                   q->code + QStringLiteral("-show-multiimage"), true, QString())};
    if (!q->required)
        actions.push_back(button(q->code + QStringLiteral("-skip-multiimage"), QStringLiteral("Hopp over"), trailing, false, QString()));
    return {{opening(q, actions, QString(), Control::RadioButton), actions},
            {modal(q, QStringLiteral("-show-multiimage"), QStringLiteral("MultiImage"), Control::MultiImage,
                   q->multiSelect, QStringList{q->code}, trailing),
             {}}};
}

// Whether any of the stages' event or action ids is taken; takes them when none is.
bool takeIds(const std::vector<Stage> &stages, QSet<QString> &eventIds, QSet<QString> &actionIds)
{
    // Everything is checked before anything is inserted, so a false result, meaning that some id
    // was already in use, leaves both sets unchanged and a rejected question blocks no later one.
    for (const Stage &stage : stages) {
        if (eventIds.contains(stage.event->id))
            return false;
        for (const ChatEventActionPtr &action : stage.actions) {
            if (actionIds.contains(action->id))
                return false;
        }
    }
    for (const Stage &stage : stages) {
        eventIds.insert(stage.event->id);
        for (const ChatEventActionPtr &action : stage.actions)
            actionIds.insert(action->id);
    }
    return true;
}

} // namespace

std::vector<Stage> ProcessguideToChatEventStoreParser::eventsAndActions(const ProcessguideQuestion &question,
                                                                        const std::optional<QString> &trailingEventId)
{
    // The events share this copy of the question, so they stay valid after the guide passed to
    // parse is gone.
    const Question q = std::make_shared<const ProcessguideQuestion>(question);
    switch (question.controlType) {
    case Control::RadioButton:
        return radioButton(q, trailingEventId);
    case Control::DropDown:
        return dropDown(q, trailingEventId);
    case Control::TextBox:
        return textBox(q, trailingEventId);
    case Control::Grid:
    case Control::CalculatorGrid:
        return grid(q, trailingEventId);
    case Control::MultiImage:
        return multiImage(q, trailingEventId);
    case Control::MultiSelect:
    case Control::CheckBox:
        return {};
    }
    // Reached only by a value outside the listed enumerators. With no default label, compilers can
    // warn when a new control type is not handled.
    return {};
}

ProcessguideToChatEventStoreParser::EventsAndActions ProcessguideToChatEventStoreParser::parse(const Processguide &guide)
{
    // The questions the chat can ask, in the order it asks them.
    std::vector<const ProcessguideQuestion *> asked;
    // Event and action ids are kept apart because they may coincide: a text question "q1" uses
    // "q1" for both its event and its action.
    QSet<QString> eventIds;
    QSet<QString> actionIds;
    for (const ProcessguideVisualGroup &group : guide.visualGroups) {
        for (const ProcessguideQuestion &question : group.questions) {
            // The ids do not depend on the trailing id, so those checked here are the same ones
            // the second pass produces.
            const std::vector<Stage> stages = eventsAndActions(question, std::nullopt);
            // The empty check must come first, since takeIds returns true for a question without
            // stages and would let it into the chain.
            if (!stages.empty() && takeIds(stages, eventIds, actionIds))
                asked.push_back(&question);
        }
    }
    EventsAndActions result;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        // Given a radio button "q1", a check box "q2" and a text box "q3", asked holds q1 and q3,
        // so q1 leads to "q3" and q3 gets no trailing id.
        const Trailing trailing = i + 1 < asked.size() ? Trailing(asked[i + 1]->code) : std::nullopt;
        // The returned stages are temporary but live until the loop ends, so their events and
        // actions can be moved out.
        for (Stage &stage : eventsAndActions(*asked[i], trailing)) {
            result.first.push_back(std::move(stage.event));
            for (ChatEventActionPtr &action : stage.actions)
                result.second.push_back(std::move(action));
        }
    }
    return result;
}

} // namespace ck
