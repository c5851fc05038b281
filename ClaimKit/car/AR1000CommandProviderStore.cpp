/*
 * Turns an answer id of the collision interview into a command that writes to the current report.
 * The store fixes the value when it makes the command, and execute looks the report up when it
 * runs, so the answer goes to the report that is current then.
 */
#include "ClaimKit/car/AR1000CommandProviderStore.h"

#include "ClaimKit/car/CarProviderFailure.h"
#include "ClaimKit/chat/IncidentReporter.h"

namespace ck {

namespace {
// Gives null when there is no car report or the report has no crash part. The pointer is borrowed
// from the report, so use it at once and don't keep it.
CICrashAccountable *crashReport(const IncidentReporter &claim)
{
    CarReport *car = carReportOf(claim.currentReport().get());
    return car ? car->crashAccountable() : nullptr;
}
} // namespace

// Without a crash report nothing is written and the completion gets false with an error. Otherwise
// the party is stored before the completion reports success, so whatever follows already finds it.
void AR1000CommandProviderStore::RegisterAccountable::execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &,
                                                              Completion completion)
{
    auto *report = crashReport(m_claim);
    if (!report)
        return completion(false, commandFailure("No CICrashAccountable report to work with"));
    report->registerAccountable(party);
    completion(true, std::nullopt);
}

void AR1000CommandProviderStore::RegisterAgreeable::execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &,
                                                            Completion completion)
{
    auto *report = crashReport(m_claim);
    if (!report)
        return completion(false, commandFailure("No CICrashAccountable report to work with"));
    report->registerAgreeable(status);
    completion(true, std::nullopt);
}

// An id not listed here gives null. For example, "q2-a2" makes a RegisterAgreeable holding false,
// and its execute then calls registerAgreeable(false).
ActionCommandProviderPtr AR1000CommandProviderStore::actionCommandProvider(const QString &actionId) const
{
    if (actionId == QLatin1String("q1-a1"))
        return std::make_shared<RegisterAccountable>(m_claim, AccountableParty::Me);
    if (actionId == QLatin1String("q1-a2"))
        return std::make_shared<RegisterAccountable>(m_claim, AccountableParty::Unknown);
    if (actionId == QLatin1String("q1-a3"))
        return std::make_shared<RegisterAccountable>(m_claim, AccountableParty::Other);
    if (actionId == QLatin1String("q2-a1"))
        return std::make_shared<RegisterAgreeable>(m_claim, true);
    if (actionId == QLatin1String("q2-a2"))
        return std::make_shared<RegisterAgreeable>(m_claim, false);
    return nullptr;
}

} // namespace ck
