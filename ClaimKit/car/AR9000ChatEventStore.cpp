/*
 * Sets up the glass-damage step from its script. The content providers get the claim, since they
 * read and fill its report; the command store needs none.
 */
#include "ClaimKit/car/AR9000ChatEventStore.h"

#include "ClaimKit/car/AR9000ContentProviderStore.h"
#include "ClaimKit/car/AR9000CommandProviderStore.h"

namespace ck {

AR9000ChatEventStore::AR9000ChatEventStore(IncidentReporter &claim)
{
    loadScript(QStringLiteral("AR9000ChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<AR9000ContentProviderStore>(claim);
    actionCommandProviderStore = std::make_shared<AR9000CommandProviderStore>();
}

} // namespace ck
