#include "ClaimKit/car/CarFlow.h"

#include "ClaimKit/capture/OneClickPhotoFlow.h"
#include "ClaimKit/car/CIMasterChatEventStore.h"
#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/car/NextStepStatusCard.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentReport.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/SummaryChatEventStore.h"

namespace ck {

void installCarReports()
{
    // Every car report is of the product "mv".
    installReportFactory(IncidentReport::AR1000, [] { return std::make_shared<AR1000Report>(QStringLiteral("mv")); });
    installReportFactory(IncidentReport::AR2000, [] { return std::make_shared<AR2000Report>(QStringLiteral("mv")); });
    installReportFactory(IncidentReport::AR9000, [] { return std::make_shared<AR9000Report>(QStringLiteral("mv")); });
    installReportFactory(IncidentReport::AR9100, [] { return std::make_shared<AR9100Report>(QStringLiteral("mv")); });
    installReportFactory(IncidentReport::GenericCI, [] { return std::make_shared<CIGenericReport>(QStringLiteral("mv")); });
    SummaryContentProviderStore::installStatusCard(nextStepStatusCard);
}

void installCarFlow()
{
    installCarReports();
    ChatEventStoreController::setCarMasterStoreFactory(
        [](IncidentReporter &claim) { return std::make_shared<CIMasterChatEventStore>(claim); });
    // The damage-report photo's camera screen keeps the back end's message in the car report, where
    // the chat step after the photo ("q3") reads it.
    OneClickPhotoFlow::installDamageReportMessageKeeper([](IncidentReporter &claim, const QString &message) {
        CarReport *car = carReportOf(claim.currentReport().get());
        CIDamageReport *report = car ? car->damageReport() : nullptr;
        if (!report)
            return false;
        report->registerDamageReportMessage(message);
        return true;
    });
}

} // namespace ck
