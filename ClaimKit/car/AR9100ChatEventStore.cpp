/*
 * Sets up the roadside step from its script with a command store alone; neither needs the claim.
 */
#include "ClaimKit/car/AR9100ChatEventStore.h"

#include "ClaimKit/car/AR9100CommandProviderStore.h"

namespace ck {

AR9100ChatEventStore::AR9100ChatEventStore()
{
    loadScript(QStringLiteral("AR9100ChatEventStoreData"));
    actionCommandProviderStore = std::make_shared<AR9100CommandProviderStore>();
}

} // namespace ck
