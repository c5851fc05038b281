#include "ClaimKit/car/OCCDamagedCarChatEventStore.h"

#include "ClaimKit/car/OCCDamagedCarContentProviderStore.h"
#include "ClaimKit/car/OCCDamagedCarCommandProviderStore.h"

namespace ck {

OCCDamagedCarChatEventStore::OCCDamagedCarChatEventStore()
{
    loadScript(QStringLiteral("OCCDamagedCarChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<OCCDamagedCarContentProviderStore>();
    actionCommandProviderStore = std::make_shared<OCCDamagedCarCommandProviderStore>();
}

} // namespace ck
