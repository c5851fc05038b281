/*
 * Decides which steps follow once an incident is picked, and starts the first of them. The choice
 * waits until initialize because the report's code isn't known when the chat is built. From then
 * on the base class's store list and current store hold the result.
 */
#include "ClaimKit/car/CILocalChatDataEventStore.h"

#include "ClaimKit/car/AR9000ChatEventStore.h"
#include "ClaimKit/car/AR9100ChatEventStore.h"
#include "ClaimKit/car/CIOrderWorkshopChatEventStore.h"
#include "ClaimKit/car/OCCDamageReportChatEventStore.h"
#include "ClaimKit/chat/IncidentReport.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/SaveIncidentChatEventStore.h"
#include "ClaimKit/chat/SummaryChatEventStore.h"
#include "ClaimKit/processguide/step/ProcessguideChatEventStore.h"

namespace ck {

// No report, no code and an unknown code all give nullopt, while the two generic kinds give an
// empty list. Both make initialize fail, but with different error texts.
std::optional<std::vector<ChatEventStorePtr>> CILocalChatDataEventStore::eventStoresFromIncidentPickerTopLevelCode() const
{
    const auto &report = m_claim.currentReport();
    const auto code = report ? report->topLevelIncidentPickerCode() : std::nullopt;
    const auto kind = code ? fromRawValue<IncidentReport>(*code) : std::nullopt;
    if (!kind)
        return std::nullopt;
    // There is no default case, so a compiler can warn when a new kind is added without steps of
    // its own.
    switch (*kind) {
    case IncidentReport::AR1000:
    case IncidentReport::AR2000:
        // The order of the list is the order of the steps. The process guide is the one initialize
        // starts, and saving stands before the workshop order, which builds on a saved damage.
        return std::vector<ChatEventStorePtr>{std::make_shared<ProcessguideChatEventStore>(m_claim),
                                              std::make_shared<SaveIncidentChatEventStore>(m_claim),
                                              std::make_shared<CIOrderWorkshopChatEventStore>(m_claim),
                                              std::make_shared<OCCDamageReportChatEventStore>(m_claim),
                                              std::make_shared<SummaryChatEventStore>(m_claim)};
    case IncidentReport::AR9000:
        return std::vector<ChatEventStorePtr>{std::make_shared<AR9000ChatEventStore>(m_claim)};
    case IncidentReport::AR9100:
        return std::vector<ChatEventStorePtr>{std::make_shared<AR9100ChatEventStore>()};
    case IncidentReport::GenericTI:
    case IncidentReport::GenericCI:
        return std::vector<ChatEventStorePtr>{};
    }
    return std::nullopt;
}

void CILocalChatDataEventStore::initialize(StoreCompletion completion)
{
    auto stores = eventStoresFromIncidentPickerTopLevelCode();
    if (!stores) {
        completion(false, ChatEventStoreError::initializationFailed(
                              *this, QStringLiteral("No eventStoresFromIncidentPickerTopLevelCode to work with")));
        return;
    }
    // Replaces the stores of an earlier initialisation. This must come before front() is read, and
    // the empty check before it keeps that call valid.
    eventStores = std::move(*stores);
    if (eventStores.empty()) {
        completion(false, ChatEventStoreError::initializationFailed(*this, QStringLiteral("No initial store to work with")));
        return;
    }
    currentStore = eventStores.front();
    // The completion is handed on, so the first step's result becomes the result of this store,
    // and it must not be called here as well.
    currentStore->initialize(std::move(completion));
}

} // namespace ck
