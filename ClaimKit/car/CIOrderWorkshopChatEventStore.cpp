#include "ClaimKit/car/CIOrderWorkshopChatEventStore.h"

#include "ClaimKit/car/CIOrderWorkshopContentProviderStore.h"
#include "ClaimKit/car/CIOrderWorkshopCommandProviderStore.h"

namespace ck {

CIOrderWorkshopChatEventStore::CIOrderWorkshopChatEventStore()
{
    loadScript(QStringLiteral("CIOrderWorkShopChatEvenStore"));
    embedableContentProviderStore = std::make_shared<CIOrderWorkshopContentProviderStore>();
    actionCommandProviderStore = std::make_shared<CIOrderWorkshopCommandProviderStore>();
}

} // namespace ck
