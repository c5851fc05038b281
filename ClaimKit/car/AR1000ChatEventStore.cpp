/*
 * Sets up the collision interview by loading its script and giving its content and command
 * providers the same claim, so both work on one reporter.
 */
#include "ClaimKit/car/AR1000ChatEventStore.h"

#include "ClaimKit/car/AR1000ContentProviderStore.h"
#include "ClaimKit/car/AR1000CommandProviderStore.h"

namespace ck {

AR1000ChatEventStore::AR1000ChatEventStore(IncidentReporter &claim)
{
    loadScript(QStringLiteral("AR1000ChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<AR1000ContentProviderStore>(claim);
    actionCommandProviderStore = std::make_shared<AR1000CommandProviderStore>(claim);
}

} // namespace ck
