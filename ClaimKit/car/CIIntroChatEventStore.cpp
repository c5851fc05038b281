/*
 * Sets up the car chat's greeting from its script, with content providers reading the claim's
 * prepared risc.
 */
#include "ClaimKit/car/CIIntroChatEventStore.h"

#include "ClaimKit/car/CIIntroContentProviderStore.h"

namespace ck {

CIIntroChatEventStore::CIIntroChatEventStore(IncidentReporter &claim)
{
    loadScript(QStringLiteral("CIIntroChatEventStore"));
    embedableContentProviderStore = std::make_shared<CIIntroContentProviderStore>(claim);
}

} // namespace ck
