#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ck {

// Reads chat scripts: {"events": [...], "actions": [...]} from the framework's bundle. A script that
// does not fit the format is a fatal error naming the fault.
class ChatEventParser {
public:
    template <typename T>
    using Parsed = std::pair<std::vector<std::shared_ptr<T>>, std::vector<ChatEventActionPtr>>;

    // `name` without the ".json" extension.
    template <typename T>
    static Parsed<T> eventsAndActions(const QString &name)
    {
        return eventsAndActionsFromJson<T>(jsonFromFileOrDie(name));
    }

    template <typename T>
    static Parsed<T> eventsAndActionsFromJson(const QJsonObject &json)
    {
        const auto [eventObjects, actionObjects] = eventAndActionObjects(json);
        std::vector<std::shared_ptr<T>> events;
        std::vector<ChatEventPtr> built;
        for (const QJsonObject &object : eventObjects) {
            if (auto event = T::fromJson(object)) {
                built.push_back(event);
                events.push_back(std::move(event));
            }
        }
        std::vector<ChatEventActionPtr> actions = buildActions(built, actionObjects);
        checkCounts(eventObjects.size(), built.size(), actionObjects.size(), actions.size());
        return {std::move(events), std::move(actions)};
    }

    // The script's top-level object, or nothing after a Debug line.
    static std::optional<QJsonObject> jsonFromFile(const QString &name);

private:
    static QJsonObject jsonFromFileOrDie(const QString &name);
    static std::pair<std::vector<QJsonObject>, std::vector<QJsonObject>> eventAndActionObjects(const QJsonObject &json);
    static std::vector<ChatEventActionPtr> buildActions(const std::vector<ChatEventPtr> &events,
                                                        const std::vector<QJsonObject> &actionObjects);
    static void checkCounts(std::size_t eventObjects, std::size_t events, std::size_t actionObjects, std::size_t actions);
};

} // namespace ck
