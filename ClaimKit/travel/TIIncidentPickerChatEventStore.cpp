/*
 * Carries the emergency help over when completing the picker replaces the travel report, and
 * accepts only pickers with sub levels for the registered choice.
 */
#include "ClaimKit/travel/TIIncidentPickerChatEventStore.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/TIGenericReport.h"

namespace ck {

void TIIncidentPickerChatEventStore::onStoreCompleted(StoreCompletion completion)
{
    // Taken before the base call, which can put a new report in its place; the shared pointer
    // keeps the old one alive until the callback.
    auto earlier = travelReportOf(claim().currentReport());
    IncidentPickerChatEventStore::onStoreCompleted([&claim = claim(), earlier,
                                                    completion](bool success, std::optional<ChatEventStoreError> error) {
        auto made = travelReportOf(claim.currentReport());
        if (success && earlier && made && made != earlier)
            made->takeOverEmergencyHelp(*earlier);
        completion(success, std::move(error));
    });
}

bool TIIncidentPickerChatEventStore::leavesAWayOn(const IncidentPicker &picker) const
{
    const auto &choices = claim().incidentPickerChoices();
    // Only the first registered choice counts.
    const auto *top = choices.empty() ? nullptr : choices.front().asTopLevel();
    return top && picker.offersSubLevelIncidents(top->code);
}

} // namespace ck
