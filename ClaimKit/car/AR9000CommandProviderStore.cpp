/*
 * Maps the glass step's answer ids to commands. Both call answers share one command, as the number
 * to call isn't chosen here.
 */
#include "ClaimKit/car/AR9000CommandProviderStore.h"

namespace ck {

ActionCommandProviderPtr AR9000CommandProviderStore::actionCommandProvider(const QString &actionId) const
{
    if (actionId == QLatin1String("q2-a1") || actionId == QLatin1String("q3-a1"))
        return std::make_shared<CallWorkshopCommand>();
    if (actionId == QLatin1String("q2-a3-fq1-a1"))
        return std::make_shared<LeaveChatCommand>();
    return nullptr;
}

} // namespace ck
