/*
 * Asks what happened in two steps, both fed by one fetched catalogue. initialize has to succeed
 * first: it keeps the picker and adds a button to "q1" for each top-level entry that leads
 * somewhere. Pressing such a button records its code in the reporter and points to "q2", whose
 * buttons actionsFor builds from that recorded code. Pressing one of those records the sub-level
 * choice, and onStoreCompleted has the reporter turn the recorded choices into a report. The
 * reporter is held by reference throughout, so it must outlive the store and its commands.
 */
#include "ClaimKit/chat/IncidentPickerChatEventStore.h"

#include "ClaimKit/chat/CustomerServiceCall.h"
#include "ClaimKit/chat/IncidentPickerChatEventAction.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/RiscReading.h"

#include "ClaimKit/core/NetworkManager.h"
#include "ClaimKit/core/Logger.h"

#include <algorithm>

namespace ck {

namespace {
const QString firstQuestion = QStringLiteral("q1");
const QString subLevelQuestion = QStringLiteral("q2");
} // namespace

void IncidentPickerActionCommandProviderStore::TopLevelActionCommandProvider::execute(
    const ChatEventActionType &action, const QVariant &, const ChatEventPtr &, Completion completion)
{
    // The id is the entry's code, because initialize builds the button with entry.code as its id.
    // The sub-level step later looks this code up in the picker, so the two must stay the same.
    m_claim.registerIncidentPickerChoice(IncidentPickerChoice::topLevel(action.id));
    completion(true, std::nullopt);
}

void IncidentPickerActionCommandProviderStore::SubLevelActionCommandProvider::execute(
    const ChatEventActionType &action, const QVariant &, const ChatEventPtr &, Completion completion)
{
    // Guide id and group exist only on the picker's own action type, hence the cast. The test is
    // for presence, not content: an entry without a guide id carries "" and is still recorded.
    const auto *picker = dynamic_cast<const IncidentPickerChatEventAction *>(&action);
    if (!picker || !picker->proccessGuideId || !picker->accidentGroup) {
        completion(false, std::nullopt);
        return;
    }
    m_claim.registerIncidentPickerChoice(
        IncidentPickerChoice::subLevel(picker->id, *picker->proccessGuideId, *picker->accidentGroup));
    completion(true, std::nullopt);
}

void IncidentPickerActionCommandProviderStore::CallSolvarkinCommand::execute(const ChatEventActionType &, const QVariant &,
                                                                             const ChatEventPtr &, Completion)
{
    openCustomerServiceCall();
}

ActionCommandProviderPtr IncidentPickerActionCommandProviderStore::actionCommandProvider(const QString &actionId) const
{
    // Only the script's own answers get their command here, by id. Buttons made from the picker
    // are constructed with theirs, and their ids are incident codes.
    if (actionId == QStringLiteral("q1-a1-fq1-a1"))
        return std::make_shared<CallSolvarkinCommand>();
    if (actionId == QStringLiteral("q1-a1-fq1-a2"))
        return std::make_shared<LeaveChatCommand>();
    return nullptr;
}

IncidentPickerChatEventStore::IncidentPickerChatEventStore(IncidentReporter &claim) : m_claim(claim)
{
    loadScript(QStringLiteral("InicidentPickerChatData"));
    actionCommandProviderStore = std::make_shared<IncidentPickerActionCommandProviderStore>();
}

void IncidentPickerChatEventStore::initialize(StoreCompletion completion)
{
    // The request is made for this risk, so it is checked before identity() dereferences it;
    // without one nothing is fetched.
    const auto risc = m_claim.preparedRisc();
    if (!risc) {
        completion(false, ChatEventStoreError::initializationFailed(
                              *this, QStringLiteral("No IncidentReporter.currentReporter.preparedRisc to work with")));
        return;
    }
    // The callback holds this pointer so that the store still exists when the answer arrives. It
    // requires the store to be owned by a shared_ptr already; shared_from_this throws otherwise.
    auto self = std::static_pointer_cast<IncidentPickerChatEventStore>(shared_from_this());
    NetworkManager::fetchIncidentPicker(
        riscreading::identity(*risc), m_claim.incidentDate(),
        [self, completion](const QJsonArray &body, bool success, const std::optional<RequestError> &error) {
            // Parsing runs before success is known, and the result is dropped if the fetch failed.
            // The tests below stop at the first refusal, so leavesAWayOn sees only a picker from a
            // successful answer.
            IncidentPicker picker = IncidentPicker::fromJson(body);
            // A list none of whose entries could be read is an answer of the wrong shape, as an
            // object would be, not a back end with nothing to offer: it fails as the fetch does, so
            // the chat shows its error step, not a question without answers (the travel chat after
            // emergency help asks only the sub level, with no way out of its own). So does a list
            // that leaves the questions still to be asked without an answer that leads on.
            if (!success || (!body.isEmpty() && picker.topLevelIncidents.empty()) || !self->leavesAWayOn(picker)) {
                // An answer refused for its content may come without a request error; underlying
                // then stays as constructed.
                OptionalError underlying;
                if (error)
                    underlying = *error;
                completion(false, ChatEventStoreError::initializationFailed(
                                      *self, QStringLiteral("Failed to fetch incidentpicker."), underlying));
                return;
            }
            // Stored only after every check has passed, so a refused answer never replaces the
            // member. From here on the member is read, since picker has been moved from.
            self->m_incidentPicker = std::move(picker);
            std::vector<ChatEventActionPtr> made;
            for (const IPTopLevelIncident &entry : self->m_incidentPicker->availableTopLevelIncidents()) {
                // An entry with no sub-level entry to pick would lead to a question without answers:
                // it is not offered, as an unavailable one is not.
                if (!self->m_incidentPicker->offersSubLevelIncidents(entry.code))
                    continue;
                // The code serves as both id and value: an entry "AR1000" gives a button with id
                // "AR1000" that leads to "q2" and records "AR1000" when pressed. Guide id and
                // group are left out because they belong to the sub level.
                made.push_back(std::make_shared<IncidentPickerChatEventAction>(
                    entry.code, entry.text, subLevelQuestion, false,
                    std::make_shared<IncidentPickerActionCommandProviderStore::TopLevelActionCommandProvider>(self->m_claim),
                    std::any(), true, std::nullopt, std::nullopt, entry.code));
            }
            // The new ids are appended, which keeps the answers the script already lists for this
            // question, among them its way out.
            auto question = std::find_if(self->events.begin(), self->events.end(),
                                         [](const ChatEventPtr &e) { return e->id == firstQuestion; });
            if (question != self->events.end()) {
                if ((*question)->actionIds) {
                    for (const auto &action : made)
                        (*question)->actionIds->append(action->id);
                }
                self->actions.insert(self->actions.end(), made.begin(), made.end());
            }
            completion(true, std::nullopt);
        });
}

void IncidentPickerChatEventStore::actionsFor(const ChatEventPtr &event, ActionsCompletion completion)
{
    // These buttons depend on the top-level answer, so they can't be made in initialize. They are
    // returned in the order of the catalogue, without the sort below, and already carry their
    // commands.
    if (event->id == subLevelQuestion) {
        completion(insertSubLevelIncidentPickerChatEventActions());
        return;
    }
    std::vector<ChatEventActionPtr> offered;
    for (const auto &action : availableActions(*event))
        offered.push_back(attachingCommandProvider(action));
    // Sorting by id makes the order independent of the back end's. Capitals compare lower than
    // small letters, so "AR1000" comes before "AR2000", and both before a script id beginning with
    // "q1". Equal ids keep their order.
    std::stable_sort(offered.begin(), offered.end(),
                     [](const ChatEventActionPtr &a, const ChatEventActionPtr &b) { return a->id < b->id; });
    completion(std::move(offered));
}

// Finds the recorded top-level entry in the picker, makes a button for each available sub-level
// entry and lists them on "q2". Each precondition that doesn't hold is logged and gives an empty
// list, so the caller's completion still runs.
std::vector<ChatEventActionPtr> IncidentPickerChatEventStore::insertSubLevelIncidentPickerChatEventActions()
{
    const char *function = "insertSubLevelIncidentPickerChatEventActions(from:completion:)";
    // Empty until initialize has succeeded.
    if (!m_incidentPicker) {
        Logger::error(QStringLiteral("No IncidentPicker assigned"), __FILE__, QString::fromLatin1(function), __LINE__);
        return {};
    }
    const auto &choices = m_claim.incidentPickerChoices();
    if (choices.empty()) {
        Logger::error(QStringLiteral("No first level incidentpicker choice registered"), __FILE__, QString::fromLatin1(function), __LINE__);
        return {};
    }
    // The first recorded choice has to be the top-level one; asTopLevel gives null for a sub-level
    // choice, which stops here.
    const auto *top = choices.front().asTopLevel();
    if (!top) {
        Logger::error(QStringLiteral("Unexpected incidentpicker choice found"), __FILE__, QString::fromLatin1(function), __LINE__);
        return {};
    }
    // Uses the same lookup as offersSubLevelIncidents did when the button was offered, so a code
    // that passed there finds the same entry here.
    const auto entry = m_incidentPicker->availableTopLevelIncident(top->code);
    if (!entry) {
        Logger::error(QStringLiteral("No toplevel incident with code: ") + top->code, __FILE__, QString::fromLatin1(function), __LINE__);
        return {};
    }
    std::vector<ChatEventActionPtr> made;
    QStringList ids;
    for (const IPSubLevelIncident &sub : entry->availableSubLevelIncidents()) {
        // The guide id goes in as a plain string, so the optional is set even when it is "".
        // SubLevelActionCommandProvider relies on that to accept the entry.
        made.push_back(std::make_shared<IncidentPickerChatEventAction>(
            sub.code, sub.text, std::nullopt, false,
            std::make_shared<IncidentPickerActionCommandProviderStore::SubLevelActionCommandProvider>(m_claim), std::any(), true,
            sub.prosessguideId, sub.accidentGroup, sub.code));
        ids << sub.code;
    }
    // Unlike on "q1", the id list is replaced, not extended: after a different top-level answer
    // the question lists only the ids that belong to it.
    auto question = std::find_if(events.begin(), events.end(), [](const ChatEventPtr &e) { return e->id == subLevelQuestion; });
    if (question == events.end())
        return {};
    (*question)->actionIds = ids;
    actions.insert(actions.end(), made.begin(), made.end());
    return made;
}

void IncidentPickerChatEventStore::onStoreCompleted(StoreCompletion completion)
{
    // A returned error means that no report could be made and is passed on as the underlying
    // cause; no error means success.
    if (auto error = m_claim.generateReportFromIncidentPickerChoices()) {
        completion(false, ChatEventStoreError::storeCompletionFailed(
                              *this, QStringLiteral("Unable to generate report from IncidentPicker choices"), *error));
        return;
    }
    completion(true, std::nullopt);
}

} // namespace ck
