/*
 * Supplies two events of the collision interview from the reporter's current report: one submits
 * the claim, the other reads back a typed answer. Both do their work on the main thread and report
 * through the completion, with either an error or a success.
 */
#include "ClaimKit/car/AR1000ContentProviderStore.h"

#include "ClaimKit/car/CarProviderFailure.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/MainThread.h"
#include "ClaimKit/chat/SingleInputable.h"

namespace ck {

// Success carries neither content nor error, because this event has a side effect and no
// placeholders to fill. The lambda holds the reporter by reference, so the reporter must still
// exist when it runs.
void AR1000ContentProviderStore::CreateIncidentForCollision::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        if (!claim.currentReport())
            return completion(nullptr, contentFailure("Failed to create incident for current report"));
        // The completion is copied into the callback, as the answer may come after this lambda has
        // returned. A failure without an error of its own gets the general text, so that it can't
        // look like the success case.
        claim.reportIncidentForCurrentReport([completion](bool success, OptionalError error) {
            if (success)
                completion(nullptr, std::nullopt);
            else if (error)
                completion(nullptr, std::move(error));
            else
                completion(nullptr, contentFailure("Failed to create incident for current report"));
        });
    });
}

void AR1000ContentProviderStore::EnteredLicencePlateNumber::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        const auto &current = claim.currentReport();
        const SingleInputable *report = current ? current->singleInput() : nullptr;
        const QVariant plate = report ? report->singleInputStore.value(QStringLiteral("Motparts_reg_nr")) : QVariant();
        // A missing report, a missing answer and an answer of another type all end here: a stored
        // number is refused, not converted. An empty text still passes, as its type is QString.
        if (plate.typeId() != QMetaType::QString)
            return completion(nullptr, contentFailure("No licence plate to work with"));
        completion(std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{licencePlate}"), plate.toString()}}, std::nullopt),
                   std::nullopt);
    });
}

EmbedableContentProviderPtr AR1000ContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    if (eventId == QLatin1String("q1"))
        return std::make_shared<CreateIncidentForCollision>(m_claim);
    if (eventId == QLatin1String("q3-a1-fq1"))
        return std::make_shared<EnteredLicencePlateNumber>(m_claim);
    return nullptr;
}

} // namespace ck
