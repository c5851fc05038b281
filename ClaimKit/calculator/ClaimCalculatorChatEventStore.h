#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

// The travel claim's expense step, after the claim has been created at the back end: it fetches the
// claim's calculators and asks, per calculator, whether the customer had such expenses; "Ja" opens
// the calculator's grid, whose done keeps a result table in the travel report (CalculatorResults).
// When the step ends it saves every result at the back end, locked, and then archives the claim
// with them; it reports success only once the archive has answered.
//
// The travel master store creates one as its fifth sub-store (after saving the claim, before the
// claim details). A fetch that fails, or answers with nothing readable, fails the initialisation:
// the chat shows its error step, and nothing is saved or archived. Main thread only.
class ClaimCalculatorChatEventStore final : public DefaultChatEventStoreType {
public:
    // In demo mode, the calculators listed are those of the process guide of the customer's
    // sub-level choice. Installed once, by the framework's entry and by the first step made.
    static void installDemoProcessguideIdSource();
    ClaimCalculatorChatEventStore();

    void initialize(StoreCompletion completion) override;
    void onStoreCompleted(StoreCompletion completion) override;

    static QString noRiscReason() { return QStringLiteral("No risc to work with"); }
    static QString noCreatedIncidentReason() { return QStringLiteral("No created incident response to work with"); }
    static QString noCalculatorsReason() { return QStringLiteral("No claim calculators to work with"); }
    static QString noTravelReportReason() { return QStringLiteral("Could not find a report of type TIGenericReport."); }
    static QString saveFailedReason() { return QStringLiteral("Could not save the claim calculator due to error from server"); }
    static QString archiveFailedReason() { return QStringLiteral("Could not archive the claim with its claim calculators"); }

private:
    void archive(const QString &insuranceNumber, const QString &runningNumber, StoreCompletion completion);
};

} // namespace ck
