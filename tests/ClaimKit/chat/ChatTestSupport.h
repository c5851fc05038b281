/*
 * Shared helpers for the chat tests: they turn inline JSON into event stores and record what a
 * ChatController asks of its delegate. A script goes through json into a ScriptStore, which may be
 * wrapped in a compound store. RecordingDelegate then logs the controller's calls as text, in
 * order, and keeps the latest objects so a test can pick an action and answer with it.
 */
#pragma once

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/ChatEventParser.h"
#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/CompoundChatEventStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "../core/QtPrinters.h"

#include <memory>
#include <vector>

namespace chattest {

// The ids of the actions, in order.
inline QStringList ids(const std::vector<ck::ChatEventActionPtr> &actions)
{
    QStringList result;
    for (const auto &action : actions)
        result << action->id;
    return result;
}

inline QJsonObject json(const char *text)
{
    // Malformed text gives an empty object rather than an error, so a typo in an inline script
    // shows up later as missing events or refused records.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A plain store over a script given inline. Each N is its own type, so its own identifier.
template <int N>
class ScriptStore : public ck::DefaultChatEventStoreType {
public:
    explicit ScriptStore(const QJsonObject &script)
    {
        // The parser returns the events first and the actions second. The events are copied over
        // element by element into the store's own container, while the actions are moved.
        auto parsed = ck::ChatEventParser::eventsAndActionsFromJson<ck::ChatEvent>(script);
        events.assign(parsed.first.begin(), parsed.first.end());
        actions = std::move(parsed.second);
    }
};

class Compound : public ck::CompoundChatEventStore {
public:
    explicit Compound(std::vector<ck::ChatEventStorePtr> stores) : CompoundChatEventStore(std::move(stores)) {}
};

// Has the same body as Compound but is a type of its own, which matters wherever stores are told
// apart by type.
class InnerCompound : public ck::CompoundChatEventStore {
public:
    explicit InnerCompound(std::vector<ck::ChatEventStorePtr> stores) : CompoundChatEventStore(std::move(stores)) {}
};

// Writes down every call the controller makes, one line each.
class RecordingDelegate : public ck::ChatControllerDelegate {
public:
    QStringList calls;
    ck::ChatEventPtr lastDisplayed;
    ck::ChatEventPtr lastAnswer;
    std::vector<ck::ChatEventActionPtr> lastActions;

    void chatControllerDisplay(ck::ChatController &, const ck::ChatEventPtr &event,
                               ck::ChatEventPresentationType type) override
    {
        lastDisplayed = event;
        // The type is logged as its number, so a modal event q1 reads "display q1 2".
        calls << QStringLiteral("display %1 %2").arg(event->id).arg(static_cast<int>(type));
    }
    void chatControllerDisplayAnswerTo(ck::ChatController &, const ck::ChatEventActionPtr &action,
                                       const ck::ChatEventPtr &answer) override
    {
        lastAnswer = answer;
        calls << QStringLiteral("answer %1: %2").arg(action->id, answer->messageLines.join(QLatin1Char('|')));
    }
    void chatControllerDisplayActions(ck::ChatController &, const std::vector<ck::ChatEventActionPtr> &actions,
                                      const ck::ChatEventPtr &event) override
    {
        // Replaced on each offer but left alone when actions are removed or hidden, so action()
        // can still find one after that.
        lastActions = actions;
        QStringList ids;
        for (const auto &action : actions)
            ids << action->id;
        calls << QStringLiteral("actions %1 [%2]").arg(event->id, ids.join(QLatin1Char(',')));
    }
    void chatControllerDidRunOutOfEvents(ck::ChatController &) override { calls << QStringLiteral("out of events"); }
    void chatControllerRemoveCurrentActions(ck::ChatController &) override { calls << QStringLiteral("remove actions"); }
    void hideCurrentActions() override { calls << QStringLiteral("hide actions"); }

    ck::ChatEventActionPtr action(const QString &id) const
    {
        // Returns the first match in the latest offer, or null when the id was not offered.
        for (const auto &a : lastActions) {
            if (a->id == id)
                return a;
        }
        return nullptr;
    }
};

} // namespace chattest
