/*
 * Answers event "q3" with a provider for the message kept in the current car report. The look-up
 * only makes the provider; the report is read when prepareContent's work runs on the main thread,
 * so the message is the one held at that moment.
 */
#include "ClaimKit/car/OCCDamageReportContentProviderStore.h"

#include "ClaimKit/car/CarProviderFailure.h"
#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/car/OCCDamagedCarContentProviderStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/MainThread.h"

namespace ck {

void OCCDamageReportContentProviderStore::ImageProcessingMessage::prepareContent(ContentCompletion completion)
{
    // The reporter is captured by reference and must still exist when this work runs; the
    // completion is copied in.
    onMainThread([&claim = m_claim, completion] {
        CarReport *car = carReportOf(claim.currentReport().get());
        const CIDamageReport *report = car ? car->damageReport() : nullptr;
        if (!report) {
            completion(nullptr, contentFailure("No CIDamageReport to work with"));
            return;
        }
        completion(imageProcessingMessageContent(report->damageReportMessage), std::nullopt);
    });
}

EmbedableContentProviderPtr OCCDamageReportContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    return eventId == QLatin1String("q3") ? std::make_shared<ImageProcessingMessage>(m_claim) : nullptr;
}

} // namespace ck
