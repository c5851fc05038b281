#include "ClaimKit/car/AR1000ChatEventStore.h"

#include "ClaimKit/car/AR1000ContentProviderStore.h"
#include "ClaimKit/car/AR1000CommandProviderStore.h"

namespace ck {

AR1000ChatEventStore::AR1000ChatEventStore()
{
    loadScript(QStringLiteral("AR1000ChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<AR1000ContentProviderStore>();
    actionCommandProviderStore = std::make_shared<AR1000CommandProviderStore>();
}

} // namespace ck
