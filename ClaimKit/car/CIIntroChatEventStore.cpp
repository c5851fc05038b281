#include "ClaimKit/car/CIIntroChatEventStore.h"

#include "ClaimKit/car/CIIntroContentProviderStore.h"

namespace ck {

CIIntroChatEventStore::CIIntroChatEventStore()
{
    loadScript(QStringLiteral("CIIntroChatEventStore"));
    embedableContentProviderStore = std::make_shared<CIIntroContentProviderStore>();
}

} // namespace ck
