/*
 * Sets up the damage-report photo step: its script is loaded by name, its content store is bound
 * to the claim, and its command store returns null.
 */
#include "ClaimKit/car/OCCDamageReportChatEventStore.h"

#include "ClaimKit/car/OCCDamageReportContentProviderStore.h"

namespace ck {

OCCDamageReportChatEventStore::OCCDamageReportChatEventStore(IncidentReporter &claim)
{
    loadScript(QStringLiteral("OCCDamageReportChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<OCCDamageReportContentProviderStore>(claim);
    actionCommandProviderStore = std::make_shared<OCCDamageReportCommandProviderStore>();
}

} // namespace ck
