/*
 * Supplies the code behind the script that asks for the incident date. Providers are picked by
 * event id and commands by action id. On "q1" the redirect check runs against the prepared risk
 * and may divert the customer to the web form; otherwise an answer can register today's date, and
 * a later event shows the registered date in its text. Both stores share one reporter by
 * reference, which must outlive them.
 */
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/MainThread.h"
#include "ClaimKit/chat/RiscReading.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/DateFormatter.h"

#include <QUrl>

namespace ck {

namespace {
const QString redirectTarget = QStringLiteral("q1-depricated");
}

void IncidentPickerDateContentProviderStore::RedirectToWebIfDepricated::redirectEventId(RedirectCompletion completion)
{
    const auto risc = m_claim.preparedRisc();
    // The null test comes first because isDepricated needs a risk. A missing risk therefore
    // redirects, just as a deprecated product does. The target is passed in either case; the flag
    // decides whether it applies.
    completion(!risc || riscreading::isDepricated(*risc), redirectTarget);
}

void IncidentPickerDateContentProviderStore::RedirectToWebIfDepricated::prepareContent(ContentCompletion completion)
{
    completion(std::make_shared<TextContent>(PlaceholderMap{{QString(), QString()}}, std::nullopt), std::nullopt);
}

void IncidentPickerDateContentProviderStore::ChosenIncidentDateProvider::prepareContent(ContentCompletion completion)
{
    // Content is prepared off the main thread; the reporter is read on it.
    onMainThread([&claim = m_claim, completion] {
        // claim is bound to the reporter itself, not to this provider, so the provider may be gone
        // when the main thread gets here; the reporter may not. The date is read at that moment.
        const QString date = DateFormatter::longNorwegianDateFormatter().string(claim.incidentDate());
        completion(std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{incidentDate}"), date}}, std::nullopt),
                   std::nullopt);
    });
}

EmbedableContentProviderPtr IncidentPickerDateContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    // These ids must match the script's event ids exactly; any other event gets no provider.
    if (eventId == QStringLiteral("q1"))
        return std::make_shared<RedirectToWebIfDepricated>(m_claim);
    if (eventId == QStringLiteral("q1-a2-fq2"))
        return std::make_shared<ChosenIncidentDateProvider>(m_claim);
    return nullptr;
}

void IncidentPickerDateActionCommandProviderStore::RegisterIncidentDateIsToday::execute(
    const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion)
{
    // Registers the moment of the press, time of day included, not just the date.
    m_claim.registerIncidentDate(QDateTime::currentDateTime());
    completion(true, std::nullopt);
}

void IncidentPickerDateActionCommandProviderStore::GoToSolvarkinWebSiteCommand::execute(
    const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion)
{
    const auto risc = m_claim.preparedRisc();
    // Both query values come from the risk, so without one the command fails before anything is
    // opened or closed.
    if (!risc) {
        completion(false, ActionCommandProviderError::failedToExecuteCommand(QStringLiteral("No Risc to work with")));
        return;
    }
    // The numbers go into the query as encoded values.
    const QString relative = QStringLiteral("/no/1/Din+side/forsikring/hjelp-og-skade/meld-skade/generell?fnr=")
        + QString::fromLatin1(QUrl::toPercentEncoding(riscreading::insuranceNumber(*risc))) + QStringLiteral("&rnr=")
        + QString::fromLatin1(QUrl::toPercentEncoding(riscreading::riscNumber(*risc)))
        + QStringLiteral("&kilde=s2000&wa_lt=lslogin_modul&wa_ln=ip_meld-skade#/reise-steg1");
    const auto delegate = frameworkDelegate();
    if (delegate) {
        const QUrl base = delegate->networkingBaseURL();
        // The relative part starts with a slash, so it replaces any path of the base: with a base
        // path of "/api", only scheme and host are kept.
        const QUrl url = base.resolved(QUrl(relative, QUrl::StrictMode));
        if (!base.isValid() || !url.isValid())
            return; // no address to open: the chat stays where it is
        delegate->open(url);
    }
    // Also reached without a delegate: nothing is opened then, but the chat is still left. The
    // command ends here by leaving, not by calling completion.
    postPopToInsuranceList();
}

ActionCommandProviderPtr IncidentPickerDateActionCommandProviderStore::actionCommandProvider(const QString &actionId) const
{
    if (actionId == QStringLiteral("q1-a1"))
        return std::make_shared<RegisterIncidentDateIsToday>(m_claim);
    if (actionId == QStringLiteral("q1-depricated-a1"))
        return std::make_shared<GoToSolvarkinWebSiteCommand>(m_claim);
    if (actionId == QStringLiteral("q1-depricated-a2"))
        return std::make_shared<LeaveChatCommand>();
    return nullptr;
}

IncidentPickerDateChatEventStore::IncidentPickerDateChatEventStore(IncidentReporter &claim)
{
    loadScript(QStringLiteral("IncidenPickerDateChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<IncidentPickerDateContentProviderStore>(claim);
    actionCommandProviderStore = std::make_shared<IncidentPickerDateActionCommandProviderStore>(claim);
}

} // namespace ck
