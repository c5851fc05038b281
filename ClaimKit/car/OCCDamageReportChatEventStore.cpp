#include "ClaimKit/car/OCCDamageReportChatEventStore.h"

#include "ClaimKit/car/OCCDamageReportContentProviderStore.h"

namespace ck {

OCCDamageReportChatEventStore::OCCDamageReportChatEventStore()
{
    loadScript(QStringLiteral("OCCDamageReportChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<OCCDamageReportContentProviderStore>();
    actionCommandProviderStore = std::make_shared<OCCDamageReportCommandProviderStore>();
}

} // namespace ck
