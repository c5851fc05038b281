/*
 * Loads the script of the travel claim's last segment and supplies its card data and commands. For
 * the card, the claim's numbers are read from the current report, the details are fetched, and the
 * answer becomes an approved or an unapproved summary card. The command store maps the script's
 * answer ids to phone calls or to leaving the chat. The fetch depends on the response to the
 * created incident, so the claim has to be saved before this segment runs.
 */
#include "ClaimKit/travel/RE1000ChatEventStore.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/MainThread.h"
#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/model/Risc.h"
#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/travel/TravelCalls.h"
#include "ClaimKit/travel/TravelCardData.h"
#include "ClaimKit/travel/TravelChatRequests.h"

namespace ck {

namespace {

// A transport or HTTP failure as it came; an answer without status or payouts as its text.
OptionalError detailsError(const RequestError &error)
{
    if (error.kind() == RequestError::Kind::ModelJSONParsingError)
        return EmbedableContentProviderError::failedToProvideContent(error.parsingText());
    return error;
}

// Keeps the card's values as finished texts, set once at construction and only read afterwards, so
// the card can share it through a pointer to const.
class DataSource final : public TravelInsuranceSummaryCardDataSource {
public:
    DataSource(QString payment, QString time, bool isApproved, QString number)
        : m_paymentValue(std::move(payment)), m_processingTime(std::move(time)), m_approved(isApproved), m_claimNumber(std::move(number))
    {
    }
    QString paymentValue() const override { return m_paymentValue; }
    QString processingTime() const override { return m_processingTime; }
    bool approved() const override { return m_approved; }
    QString claimNumber() const override { return m_claimNumber; }

private:
    QString m_paymentValue;
    QString m_processingTime;
    bool m_approved;
    QString m_claimNumber;
};

} // namespace

void RE1000ContentProviderStore::FetchClaimDetails::prepareContent(ContentCompletion completion)
{
    // The lambda takes the reporter and a copy of the completion instead of `this`, so it does not
    // rely on the provider still existing when it runs. The reporter has to be alive then.
    onMainThread([&claim = m_claim, completion] {
        auto report = travelReportOf(claim.currentReport());
        if (!report) {
            completion(nullptr, EmbedableContentProviderError::failedToProvideContent(QStringLiteral("No TIGenericReport to work with")));
            return;
        }
        // The running number exists only in the response to the created incident; without it there
        // is nothing to look up, so the card fails before any request is sent.
        if (!report->createdIncidentResponse) {
            completion(nullptr, EmbedableContentProviderError::failedToProvideContent(QStringLiteral("No running number to work with")));
            return;
        }
        const QString runningNumber = report->createdIncidentResponse->claimRunningNumber;
        // A report without a risc gives an empty insurance number, and the request is still made
        // with it.
        const QString insuranceNumber = report->risc ? report->risc->insuranceNumber() : QString();
        // Insurance number "123" and running number "4" give "123,4"; the card shows this text
        // whether or not the payout is known.
        const QString claimNumber = insuranceNumber + u',' + runningNumber;
        TravelChatRequests::fetchClaimDetails(
            insuranceNumber, runningNumber,
            [completion, claimNumber](std::optional<qint64> amount, std::optional<QString> processingTime,
                                      const std::optional<RequestError> &error) {
                if (error) {
                    completion(nullptr, detailsError(*error));
                    return;
                }
                // This unapproved card with zeros stands unless both the amount and the processing
                // time arrived; an amount alone does not change it. With 1500 and "12" it is
                // replaced by an approved card reading "1500" and "12".
                std::shared_ptr<const TravelInsuranceSummaryCardDataSource> card =
                    std::make_shared<DataSource>(QStringLiteral("0"), QStringLiteral("0"), false, claimNumber);
                if (amount && processingTime) {
                    CK_LOG_DEBUG(QStringLiteral("Erstatning på kr. ") + QString::number(*amount) + QStringLiteral(" ble prosessert på ")
                                 + *processingTime + QStringLiteral(" sekunder."));
                    card = std::make_shared<DataSource>(QString::number(*amount), *processingTime, true, claimNumber);
                }
                completion(std::make_shared<TravelCardContent>(TravelCardData{std::nullopt, std::nullopt, card}), std::nullopt);
            });
    });
}

EmbedableContentProviderPtr RE1000ContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    // Makes a new provider for each request; an event id other than "q1" gets null.
    return eventId == QLatin1String("q1") ? std::make_shared<FetchClaimDetails>(m_claim) : nullptr;
}

void RE1000CommandProviderStore::CallSOSCommand::execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &,
                                                         Completion)
{
    travelcalls::openThroughHost(FrameworkConfig::SOSInternational::callURL());
}

void RE1000CommandProviderStore::CallSolvarkinCommand::execute(const ChatEventActionType &, const QVariant &,
                                                               const ChatEventPtr &, Completion)
{
    // Uses the number for calls from abroad, whereas the intro's command of the same name goes
    // through openCustomerServiceCall.
    travelcalls::openThroughHost(FrameworkConfig::SolvarkinCustomerCenterOutOfNorway::callURL());
}

// An id without a command gives null. The ids count only within this segment: "q1-a1" leaves the
// chat here but starts the claim in the intro.
ActionCommandProviderPtr RE1000CommandProviderStore::actionCommandProvider(const QString &actionId) const
{
    if (actionId == QLatin1String("q1-a1") || actionId == QLatin1String("q2-a3"))
        return std::make_shared<LeaveChatCommand>();
    if (actionId == QLatin1String("q2-a1"))
        return std::make_shared<CallSOSCommand>();
    if (actionId == QLatin1String("q2-a2"))
        return std::make_shared<CallSolvarkinCommand>();
    return nullptr;
}

RE1000ChatEventStore::RE1000ChatEventStore(IncidentReporter &claim)
{
    // The ids matched by the two stores set below, such as "q1" and "q2-a1", have to agree with
    // the ones in this script.
    loadScript(QStringLiteral("RE1000ChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<RE1000ContentProviderStore>(claim);
    actionCommandProviderStore = std::make_shared<RE1000CommandProviderStore>();
}

} // namespace ck
