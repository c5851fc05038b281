/*
 * Fills the greeting's placeholders from stored data. Both providers start from the reporter's
 * prepared risc, not from a report, so they work before an incident has been picked. A missing
 * risc or customer ends in an error, while missing details of the car merely leave their text
 * empty.
 */
#include "ClaimKit/car/CIIntroContentProviderStore.h"

#include "ClaimKit/car/CarProviderFailure.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/MainThread.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Customer.h"

#include <QStringList>

namespace ck {

// The line feed stands between lines and not after the last. "Glass" and "Fire" give "• Glass", a
// line feed and "• Fire"; an empty list gives an empty text.
QString includedCoverageText(const QStringList &descriptions)
{
    QStringList lines;
    for (const QString &description : descriptions)
        lines << QStringLiteral("\u2022 ") + description;
    return lines.join(u'\n');
}

void CIIntroContentProviderStore::MakeAndRegistrationProvider::prepareContent(ContentCompletion completion)
{
    // Stored objects belong to the main context; they are read on the main thread.
    onMainThread([&claim = m_claim, completion] {
        // The cast gives null both when no risc is prepared and when it is not a car, so the one
        // error below covers both cases.
        auto car = std::dynamic_pointer_cast<CIRisc>(claim.preparedRisc());
        if (!car) {
            completion(nullptr, contentFailure("IncidentReporter not prepeared with risc"));
            return;
        }
        const auto customer = Customer::loggedInCustomer();
        if (!customer) {
            completion(nullptr, contentFailure("No customer to work with"));
            return;
        }
        // The make and registration number are optional, and an absent one becomes an empty text
        // so that the customer is still greeted.
        completion(std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{firstName}"), customer->firstName()},
                                                                {QStringLiteral("{make}"), car->make().value_or(QString())},
                                                                {QStringLiteral("{regNr}"), car->registrationNumber().value_or(QString())}},
                                                 std::nullopt),
                   std::nullopt);
    });
}

// Needs no cast to a car, as the descriptions come from the general risc. A risc without included
// coverage succeeds with an empty text.
void CIIntroContentProviderStore::IncludedCoverageProvider::prepareContent(ContentCompletion completion)
{
    onMainThread([&claim = m_claim, completion] {
        const auto risc = claim.preparedRisc();
        if (!risc) {
            completion(nullptr, contentFailure("IncidentReporter not prepeared with risc"));
            return;
        }
        completion(std::make_shared<TextContent>(
                       PlaceholderMap{{QStringLiteral("{includedCoverage}"), includedCoverageText(risc->includedCoverageDescriptions())}},
                       std::nullopt),
                   std::nullopt);
    });
}

EmbedableContentProviderPtr CIIntroContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    if (eventId == QLatin1String("q1"))
        return std::make_shared<MakeAndRegistrationProvider>(m_claim);
    if (eventId == QLatin1String("q2"))
        return std::make_shared<IncludedCoverageProvider>(m_claim);
    return nullptr;
}

} // namespace ck
