#include "ClaimKit/chat/TIGenericReport.h"

#include <QJsonArray>

namespace ck {

QJsonObject TIGenericReport::createClaimCalculatorPayload() const
{
    QJsonArray results;
    for (const QJsonObject &result : calculatorResults)
        results.append(result);
    return QJsonObject{{QStringLiteral("calculatorTypeResults"), results}};
}

void TIGenericReport::takeOverEmergencyHelp(const TIGenericReport &earlier)
{
    fetchedEmergencyServices = earlier.fetchedEmergencyServices;
    selectedEmergencyService = earlier.selectedEmergencyService;
    selectedEmergencyServiceType = earlier.selectedEmergencyServiceType;
}

} // namespace ck
