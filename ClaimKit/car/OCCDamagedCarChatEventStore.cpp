/*
 * Sets up the damaged-car photo step from its named script, with content read from the claim and a
 * command store that returns null for any action.
 */
#include "ClaimKit/car/OCCDamagedCarChatEventStore.h"

#include "ClaimKit/car/OCCDamagedCarContentProviderStore.h"
#include "ClaimKit/car/OCCDamagedCarCommandProviderStore.h"

namespace ck {

OCCDamagedCarChatEventStore::OCCDamagedCarChatEventStore(IncidentReporter &claim)
{
    loadScript(QStringLiteral("OCCDamagedCarChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<OCCDamagedCarContentProviderStore>(claim);
    actionCommandProviderStore = std::make_shared<OCCDamagedCarCommandProviderStore>();
}

} // namespace ck
