/*
 * Loads the intro's script and offers the answers to its events. Scripted events give their own
 * answers sorted by id. For the provider type question the answers are made from the back end's
 * list, taken from the content store if it kept one and fetched otherwise; they are added to the
 * store's actions and handed out as clones.
 */
#include "ClaimKit/travel/TIIntroChatEventStore.h"

#include "ClaimKit/chat/IncidentPickerChatEventAction.h"
#include "ClaimKit/model/ValueRecords.h"
#include "ClaimKit/travel/TIIntroCommandProviderStore.h"
#include "ClaimKit/travel/TIIntroContentProviderStore.h"
#include "ClaimKit/travel/TravelChatRequests.h"

#include <algorithm>

namespace ck {

namespace {

const QString providerTypeQuestion = QStringLiteral("q4");

ChatEventActionPtr providerTypeAction(IncidentReporter &claim, const ProviderType &type)
{
    // A type with id 3 becomes "provider-3", one without an id "provider-0". The type itself
    // travels in the std::any, and the command casts it back to exactly ProviderType, so both
    // sides have to use the same type.
    return std::make_shared<IncidentPickerChatEventAction>(
        QStringLiteral("provider-") + QString::number(type.id.value_or(0)), capitalizedWords(type.displayName(false)),
        QStringLiteral("q4-fq1"), false, std::make_shared<TIIntroCommandProviderStore::SelectSOSProviderTypeCommand>(claim),
        std::any(type), true, std::nullopt, std::nullopt, std::nullopt);
}

} // namespace

QString capitalizedWords(const QString &text)
{
    QString result = text;
    // Only the listed white space starts a word, so "akutt-HJELP" becomes "Akutt-hjelp". The first
    // character uses up the word start even if it is no letter: "(privat)" stays as it is.
    bool wordStart = true;
    for (QChar &c : result) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return result;
}

TIIntroChatEventStore::TIIntroChatEventStore(IncidentReporter &claim) : m_claim(claim)
{
    loadScript(QStringLiteral("TIIntroChatEventStore"));
    embedableContentProviderStore = std::make_shared<TIIntroContentProviderStore>(claim);
    actionCommandProviderStore = std::make_shared<TIIntroCommandProviderStore>(claim);
}

void TIIntroChatEventStore::actionsFor(const ChatEventPtr &event, ActionsCompletion completion)
{
    if (event->id != providerTypeQuestion) {
        std::vector<ChatEventActionPtr> offered;
        for (const ChatEventActionPtr &action : availableActions(*event))
            offered.push_back(attachingCommandProvider(action));
        // Ids are compared as text, so "q2-a10" comes before "q2-a2"; answers with equal ids keep
        // their order.
        std::stable_sort(offered.begin(), offered.end(),
                         [](const ChatEventActionPtr &a, const ChatEventActionPtr &b) { return a->id < b->id; });
        completion(std::move(offered));
        return;
    }
    // Held weakly so that a pending fetch does not keep the store alive. If the store is gone by
    // then, the completion still runs, with no answers.
    std::weak_ptr<ChatEventStore> weakSelf = weak_from_this();
    auto offer = [weakSelf, &claim = m_claim, completion](const QJsonArray &elements, const std::optional<RequestError> &) {
        std::vector<ChatEventActionPtr> made;
        for (const QJsonValue &element : elements) {
            if (const auto type = ProviderType::fromJSON(element.toObject()))
                made.push_back(providerTypeAction(claim, *type));
        }
        auto self = std::static_pointer_cast<TIIntroChatEventStore>(weakSelf.lock());
        if (!self) {
            completion({});
            return;
        }
        auto question = std::find_if(self->events.begin(), self->events.end(),
                                     [](const ChatEventPtr &e) { return e->id == providerTypeQuestion; });
        if (question == self->events.end()) {
            completion({});
            return;
        }
        // The question's ids are replaced, not extended, so it names just the answers made from
        // this list.
        QStringList ids;
        for (const auto &action : made)
            ids << action->id;
        (*question)->actionIds = ids;
        self->insertEmergencyProviderTypeChatEventActions(made);
        std::vector<ChatEventActionPtr> offered;
        // Clones go out so that changes made to them do not reach the actions the store keeps.
        for (const auto &action : made)
            offered.push_back(action->clone());
        completion(std::move(offered));
    };
    // The check before the question was shown has just fetched the list: it serves here too.
    const auto providers = std::dynamic_pointer_cast<TIIntroContentProviderStore>(embedableContentProviderStore);
    // With a kept list the completion runs before this method returns, so callers must not count
    // on it coming later.
    if (const auto kept = providers ? providers->providerTypes()->take() : std::nullopt) {
        offer(*kept, std::nullopt);
        return;
    }
    TravelChatRequests::fetchEmergencyProviderTypes(offer);
}

void TIIntroChatEventStore::insertEmergencyProviderTypeChatEventActions(const std::vector<ChatEventActionPtr> &made)
{
    actions.insert(actions.end(), made.begin(), made.end());
}

} // namespace ck
