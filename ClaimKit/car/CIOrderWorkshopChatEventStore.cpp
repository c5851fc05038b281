/*
 * Sets up the workshop order from its script and gives its content and command providers the same
 * claim, so that answers and texts concern the same reporter.
 */
#include "ClaimKit/car/CIOrderWorkshopChatEventStore.h"

#include "ClaimKit/car/CIOrderWorkshopContentProviderStore.h"
#include "ClaimKit/car/CIOrderWorkshopCommandProviderStore.h"

namespace ck {

CIOrderWorkshopChatEventStore::CIOrderWorkshopChatEventStore(IncidentReporter &claim)
{
    loadScript(QStringLiteral("CIOrderWorkShopChatEvenStore"));
    embedableContentProviderStore = std::make_shared<CIOrderWorkshopContentProviderStore>(claim);
    actionCommandProviderStore = std::make_shared<CIOrderWorkshopCommandProviderStore>(claim);
}

} // namespace ck
