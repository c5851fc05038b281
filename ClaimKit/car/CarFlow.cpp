#include "ClaimKit/car/CarFlow.h"

#include "ClaimKit/capture/OneClickPhotoFlow.h"
#include "ClaimKit/car/CIMasterChatEventStore.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/ReportKinds.h"

namespace ck {

void installCarFlow()
{
    ChatEventStoreController::setCarMasterStoreFactory([] { return std::make_shared<CIMasterChatEventStore>(); });
    // The damage-report photo's camera screen keeps the back end's message in the car report, where
    // the chat step after the photo ("q3") reads it.
    OneClickPhotoFlow::installDamageReportMessageKeeper([](IncidentReporter &claim, const QString &message) {
        auto *report = dynamic_cast<CIDamageReport *>(claim.currentReport().get());
        if (!report)
            return false;
        report->registerDamageReportMessage(message);
        return true;
    });
}

} // namespace ck
