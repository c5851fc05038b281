/*
 * Loads a chat script from the framework bundle, splits it into event and action objects and
 * builds the actions. The events must be built before buildActions() runs, because an action's
 * kind comes from the input control of the event that lists it, and its modal flag from the event
 * it leads to. jsonFromFile() reports failure by returning nothing, buildActions() passes over
 * what it cannot build, and the remaining steps treat failure as fatal.
 */
#include "ClaimKit/chat/ChatEventParser.h"

#include "ClaimKit/core/Logger.h"

#include <platform/core/FatalError.h>
#include <ClaimKit/core/FrameworkBundle.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace ck {

namespace {

// One element that is no object voids the whole array. An empty array is accepted and gives an
// empty vector.
std::optional<std::vector<QJsonObject>> arrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<QJsonObject> objects;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        objects.push_back(element.toObject());
    }
    return objects;
}

ChatEventActionPtr buildAction(ChatInputControllType kind, const QJsonObject &object)
{
    switch (kind) {
    case ChatInputControllType::ButtonInput:
        return ButtonInputAction::fromJson(object);
    case ChatInputControllType::ListInput:
        return ListInputAction::fromJson(object);
    case ChatInputControllType::TextInput:
        return TextInputAction::fromJson(object);
    // Both grid controls share one action type, so the action does not tell which of them the
    // event uses.
    case ChatInputControllType::Grid:
    case ChatInputControllType::CalculatorGrid:
        return GridInputAction::fromJson(object);
    case ChatInputControllType::MultiImage:
        return MultiImageInputAction::fromJson(object);
    // An event without an input control gets no action, even if it lists action ids.
    case ChatInputControllType::None:
        return nullptr;
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new kind is not handled.
    return nullptr;
}

} // namespace

std::optional<QJsonObject> ChatEventParser::jsonFromFile(const QString &name)
{
    const auto path = frameworkBundle().pathForResource(name, QStringLiteral("json"));
    if (!path) {
        CK_LOG_DEBUG_IN("jsonFromFile", QStringLiteral("No resource named %1.json in bundle").arg(name));
        return std::nullopt;
    }
    QFile file(*path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    // The data also stays empty when the file cannot be opened, so this one test covers both
    // cases.
    if (data.isEmpty()) {
        CK_LOG_DEBUG_IN("jsonFromFile", QStringLiteral("No content of file named %1.json at %2").arg(name, *path));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // Well-formed JSON with an array at the top is turned away too, since callers look up keys.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        CK_LOG_DEBUG_IN("jsonFromFile", QStringLiteral("Failed to serialize JSON Object in %1.json at %2").arg(name, *path));
        return std::nullopt;
    }
    return document.object();
}

QJsonObject ChatEventParser::jsonFromFileOrDie(const QString &name)
{
    auto json = jsonFromFile(name);
    if (!json)
        platform::fatalError(QStringLiteral("Failed to get JSON from file ") + name);
    return *json;
}

std::pair<std::vector<QJsonObject>, std::vector<QJsonObject>> ChatEventParser::eventAndActionObjects(const QJsonObject &json)
{
    auto events = arrayOfObjects(json.value(QLatin1String("events")));
    if (!events)
        platform::fatalError(QStringLiteral("no events key in JSON to work with"));
    auto actions = arrayOfObjects(json.value(QLatin1String("actions")));
    if (!actions)
        platform::fatalError(QStringLiteral("no actions key in JSON to work with"));
    return {std::move(*events), std::move(*actions)};
}

std::vector<ChatEventActionPtr> ChatEventParser::buildActions(const std::vector<ChatEventPtr> &events,
                                                              const std::vector<QJsonObject> &actionObjects)
{
    // The first event with the trailing id decides; an id that matches no event counts as not
    // modal.
    auto leadsToModal = [&](const ChatEventActionType &action) {
        if (!action.trailingEventId)
            return false;
        for (const ChatEventPtr &event : events) {
            if (event->id == *action.trailingEventId)
                return event->presentationType() == ChatEventPresentationType::Modal;
        }
        return false;
    };

    // Actions come out in event order, then in the order of each event's ids. An action listed by
    // two events is built twice, each time for that event's control, and one that no event lists
    // is not built.
    std::vector<ChatEventActionPtr> result;
    for (const ChatEventPtr &event : events) {
        if (!event->actionIds)
            continue;
        const ChatInputControllType kind = event->inputControlType();
        for (const QString &id : *event->actionIds) {
            for (const QJsonObject &object : actionObjects) {
                const QJsonValue objectId = object.value(QLatin1String("id"));
                // The search goes on after a match, so two objects with the same id give two
                // actions.
                if (!objectId.isString() || objectId.toString() != id)
                    continue;
                ChatEventActionPtr action = buildAction(kind, object);
                if (!action)
                    continue;
                // Replaces whatever flag the script gave, so the event's presentation type has the
                // last word.
                action->leadsToModalEvent = leadsToModal(*action);
                result.push_back(std::move(action));
            }
        }
    }
    return result;
}

// Given the sizes before and after building, this stops on a skipped object: 5 action objects and
// 4 actions are fatal.
void ChatEventParser::checkCounts(std::size_t eventObjects, std::size_t events, std::size_t actionObjects,
                                  std::size_t actions)
{
    if (eventObjects != events || actionObjects != actions)
        platform::fatalError(QStringLiteral("Some events or actions could not be parsed"));
}

} // namespace ck
