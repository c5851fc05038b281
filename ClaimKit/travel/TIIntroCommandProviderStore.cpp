/*
 * Supplies the command behind each of the intro's answers, looked up by action id. The first
 * answer registers the date and the top-level choice and has the report generated; later answers
 * store the chosen kind of help and the chosen service in that report. The route command reads the
 * service back from there, so it needs both steps done before it. The remaining commands start
 * positioning, place calls, open the settings or leave the chat, and need no report.
 */
#include "ClaimKit/travel/TIIntroCommandProviderStore.h"

#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/CustomerServiceCall.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/travel/TravelCalls.h"

#include <any>

namespace ck {

namespace {

std::shared_ptr<TIGenericReport> currentTravelReport(const IncidentReporter &claim)
{
    return travelReportOf(claim.currentReport());
}

// Stores the action's hand-off of type T in the travel report; false when there is no such
// hand-off or no travel report.
template <class T, class Store>
bool storeHandOff(const IncidentReporter &claim, const ChatEventActionType &action, Store store)
{
    // The pointer form of any_cast gives null for another type instead of throwing. Only the exact
    // type matches, so the answer has to be built with the same T that the command asks for.
    const T *handedOff = std::any_cast<T>(&action.commandHandOffAttributes);
    auto report = currentTravelReport(claim);
    if (!handedOff || !report)
        return false;
    // The report arrives by reference, so the callback writes into the one the reporter holds, not
    // into a copy.
    store(*report, *handedOff);
    return true;
}

} // namespace

QString defaultDoubleText(double value)
{
    // Uses up to 15 significant digits with a point as decimal sign, whatever the locale. 59.9139
    // stays "59.9139" and 60 becomes "60.0"; exponent forms, "nan" and "inf" get no ".0", which is
    // what the checks for 'e', 'n' and 'i' are for.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

void TIIntroCommandProviderStore::TopLevelActionCommandProvider::execute(const ChatEventActionType &, const QVariant &,
                                                                         const ChatEventPtr &, Completion completion)
{
    // The date and the choice go in before the report is generated, because the report is made
    // from the registered choices. As only the top level is registered, the post-SOS store later
    // asks just for the sub level.
    m_claim.registerIncidentDate(QDateTime::currentDateTime());
    m_claim.registerIncidentPickerChoice(IncidentPickerChoice::topLevel(QStringLiteral("RE1000")));
    m_claim.generateReportFromIncidentPickerChoices();
    completion(true, std::nullopt);
}

void TIIntroCommandProviderStore::StartFindingUserLocation::execute(const ChatEventActionType &, const QVariant &,
                                                                    const ChatEventPtr &, Completion completion)
{
    LocationManager::sharedManager().startMonitoring();
    // Completes straight after starting, without waiting for a position, so later steps cannot
    // assume that one is known.
    completion(true, std::nullopt);
}

void TIIntroCommandProviderStore::CallSOSCommand::execute(const ChatEventActionType &, const QVariant &,
                                                          const ChatEventPtr &, Completion)
{
    // The completion is never called, so the chat gets no signal from this command that the call
    // was made or ended.
    travelcalls::openThroughHost(FrameworkConfig::SOSInternational::callURL());
}

void TIIntroCommandProviderStore::CallSolvarkinCommand::execute(const ChatEventActionType &, const QVariant &,
                                                                const ChatEventPtr &, Completion)
{
    openCustomerServiceCall();
}

void TIIntroCommandProviderStore::SelectSOSProviderCommand::execute(const ChatEventActionType &action, const QVariant &,
                                                                    const ChatEventPtr &, Completion completion)
{
    // Completes with false when the action carries no service or there is no travel report. A
    // service chosen earlier is overwritten.
    completion(storeHandOff<TIEmergencyService>(m_claim, action, [](TIGenericReport &report, const TIEmergencyService &service) {
                   report.selectedEmergencyService = service;
               }),
               std::nullopt);
}

void TIIntroCommandProviderStore::SelectSOSProviderTypeCommand::execute(const ChatEventActionType &action, const QVariant &,
                                                                        const ChatEventPtr &, Completion completion)
{
    // The hand-off is the ProviderType that each "q4" answer was built with.
    completion(storeHandOff<ProviderType>(m_claim, action, [](TIGenericReport &report, const ProviderType &type) {
                   report.selectedEmergencyServiceType = type;
               }),
               std::nullopt);
}

QUrl TIIntroCommandProviderStore::GetRouteInGoogleMapsCommand::googleMapsRoute(const TIEmergencyService &service)
{
    // The empty saddr makes Google Maps start from the user's current position. Latitude comes
    // first: 59.9139 and 10 give "daddr=59.9139,10.0", where the comma can only be the separator
    // because the numbers use a point.
    return QUrl(QStringLiteral("comgooglemaps://?saddr=&daddr=") + defaultDoubleText(service.latitude) + u','
                + defaultDoubleText(service.longitude) + QStringLiteral("&directionsmode=driving"));
}

// Asks for the same driving route from the platform's map app, with the name added: a service
// called "A&B" enters the query as "A%26B".
QUrl TIIntroCommandProviderStore::GetRouteInGoogleMapsCommand::platformMapsRoute(const TIEmergencyService &service)
{
    // The service's name comes from the back end: it enters the query percent-encoded, so that it
    // cannot add parameters of its own.
    return QUrl(QStringLiteral("maps://?daddr=") + defaultDoubleText(service.latitude) + u',' + defaultDoubleText(service.longitude)
                + QStringLiteral("&dirflg=d&q=") + QString::fromLatin1(QUrl::toPercentEncoding(service.name)));
}

void TIIntroCommandProviderStore::GetRouteInGoogleMapsCommand::execute(const ChatEventActionType &, const QVariant &,
                                                                       const ChatEventPtr &, Completion completion)
{
    auto report = currentTravelReport(m_claim);
    // The report, the chosen service and the delegate are checked in turn; the first one missing
    // is logged and completes with false before anything is opened.
    if (!report) {
        CK_LOG_ERROR(QStringLiteral("No report in IncidentReporter to work with"));
        completion(false, std::nullopt);
        return;
    }
    if (!report->selectedEmergencyService) {
        CK_LOG_ERROR(QStringLiteral("No emergency service to work with"));
        completion(false, std::nullopt);
        return;
    }
    auto delegate = frameworkDelegate();
    if (!delegate) {
        CK_LOG_ERROR(QStringLiteral("No framework delegate to work with"));
        completion(false, std::nullopt);
        return;
    }
    // The reference points into the report, which the shared pointer above keeps alive until the
    // method returns.
    const TIEmergencyService &service = *report->selectedEmergencyService;
    // Only the bare scheme is asked about, since the answer depends on whether an app takes it and
    // not on the route. Otherwise the maps link is opened without asking.
    if (delegate->canOpen(QUrl(QStringLiteral("comgooglemaps://"))))
        delegate->open(googleMapsRoute(service));
    else
        delegate->open(platformMapsRoute(service));
    // True means that the route was handed to the host; whether a map really opened is not looked
    // at.
    completion(true, std::nullopt);
}

void TIIntroCommandProviderStore::GoToAppSettings::execute(const ChatEventActionType &, const QVariant &,
                                                           const ChatEventPtr &, Completion completion)
{
    travelcalls::openThroughHost(LocationManager::settingsURL());
    // Completes once the link is handed over, without waiting for the customer to change a setting
    // or come back.
    completion(true, std::nullopt);
}

// Makes a new command for each request. The reporter is passed only to commands that read or write
// the report.
ActionCommandProviderPtr TIIntroCommandProviderStore::actionCommandProvider(const QString &actionId) const
{
    if (actionId == QLatin1String("q1-a1"))
        return std::make_shared<TopLevelActionCommandProvider>(m_claim);
    // Three different steps share this command, so monitoring can be started more than once in the
    // same chat.
    if (actionId == QLatin1String("q2-a2") || actionId == QLatin1String("q3-a2") || actionId == QLatin1String("no-position-a1"))
        return std::make_shared<StartFindingUserLocation>();
    if (actionId == QLatin1String("q3-a1") || actionId == QLatin1String("no-emergency-providers-call-sos")
        || actionId == QLatin1String("q4-no-provider-types-call-sos"))
        return std::make_shared<CallSOSCommand>();
    if (actionId == QLatin1String("q5-a1"))
        return std::make_shared<SelectSOSProviderCommand>(m_claim);
    if (actionId == QLatin1String("q6-a1") || actionId == QLatin1String("q6-sms-failed-a1"))
        return std::make_shared<GetRouteInGoogleMapsCommand>(m_claim);
    if (actionId == QLatin1String("q7-a3") || actionId == QLatin1String("no-emergency-providers-leave-chat")
        || actionId == QLatin1String("q4-no-provider-types-leave-chat"))
        return std::make_shared<LeaveChatCommand>();
    if (actionId == QLatin1String("location-go-to-settings"))
        return std::make_shared<GoToAppSettings>();
    // Null means that the id has no command in this table. The "q4" answers, such as "provider-3",
    // are not listed because each is built with its own command.
    return nullptr;
}

} // namespace ck
