#include "app/cards/ReisekortRetriever.h"

#include "app/session/AsyncRequest.h"
#include "app/session/RequestBuilder.h"
#include "app/session/SignInGeneration.h"
#include "app/session/TokenStore.h"
#include "app/shell/Constants.h"
#include "app/shell/ErrorCodes.h"
#include "app/shell/Logging.h"
#include "app/shell/NotificationNames.h"
#include "app/tracking/Tracking.h"

#include <platform/notifications/NotificationCenter.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace svk {

namespace {
const LogFunction handlerFunction("ignoreResponseHandler(_:response:error:)");
const QString reisekortKey = QStringLiteral("reisekort");
const QString kundeIdKey = QStringLiteral("kundeId");

QJsonValue withoutKundeId(const QJsonValue &card)
{
    if (!card.isObject())
        return card;
    QJsonObject object = card.toObject();
    object.remove(kundeIdKey);
    return object;
}
} // namespace

std::shared_ptr<ReisekortRetriever> ReisekortRetriever::create()
{
    return std::shared_ptr<ReisekortRetriever>(new ReisekortRetriever);
}

void ReisekortRetriever::alleReisekort()
{
    const LogFunction function("alleReisekort()");
    // The customer's travel cards belong to the sign-in they are asked under, noted before the
    // token is read (SignInGeneration::current()).
    const SignInState signIn = SignInGeneration::current();
    if (!signIn.loggedIn || !NetworkManager::isConnected()) {
        logInfo(QStringLiteral("Skipping retrieving of reisekort."), function);
        return;
    }
    logInfo(QStringLiteral("Token and online, trying to prefetch reisekort-data."), function);
    platform::UrlRequest request{QUrl(Constants::URLs::REISEKORT())};
    request.setValue(QStringLiteral("application/json"), QStringLiteral("Accept"));
    // The session headers are added here too, not only by the interceptor: with the response
    // cache switched off ("cachingDisabled") nothing else would add them and the private area
    // would refuse the request.
    RequestBuilder::addHeadersForRequest(request);
    AsyncRequest::send(request, platform::QueuePriority::Default,
                       [self = shared_from_this(), signIn](auto data, auto response, auto error) {
                           self->ignoreResponseHandler(signIn, std::move(data), std::move(response), std::move(error));
                       });
}

void ReisekortRetriever::ignoreResponseHandler(const SignInState &signIn, std::optional<QByteArray> data,
                                               std::optional<platform::HttpResponse> response,
                                               std::optional<platform::NetError> error)
{
    if (error) {
        logError(QStringLiteral("HENT REISEKORT ERROR! ") + error->debugDescription(), handlerFunction);
        Tracking::sharedInstance().trackError(QString::fromLatin1(GA_ERROR_CODES::NET6), error->localizedDescription());
        return;
    }
    // Only a travel-card answer reaches the pages: an error status (an error object of the back
    // end, a login page the session ended on) or a body that is no JSON object is no travel card.
    const int status = response ? response->statusCode : 0;
    if (!data || (response && (status < 200 || status > 299))) {
        if (response)
            logInfo(QStringLiteral("Fetched reisekort with statusCode ") + QString::number(status) + QLatin1Char(' '),
                    handlerFunction);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject()) {
        logError(QStringLiteral("Reisekort answer is no JSON object; not posted"), handlerFunction);
        return;
    }
    // Nor does one asked under an earlier sign-in: the customer signed out (and maybe another in)
    // while it was on its way. The pages look again before they take it, on the main thread.
    if (!SignInGeneration::isCurrent(signIn)) {
        logInfo(QStringLiteral("Reisekort answered to a fetch begun before the sign-in state changed; not posted"),
                handlerFunction);
        return;
    }
    const QJsonValue stripped = stripKundeId(document.object());
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(Notification::REISEKORT_RETRIEVED), nullptr,
        {{QString::fromLatin1(Notification::OBJECT_KEY), stripped.toVariant()},
         {QString::fromLatin1(Notification::SIGN_IN_KEY), QVariant::fromValue<qulonglong>(signIn.generation)}});
}

QJsonValue ReisekortRetriever::stripKundeId(const QJsonValue &answer)
{
    if (!answer.isObject())
        return answer;
    QJsonObject copy = answer.toObject();
    const QJsonValue cards = copy.value(reisekortKey);
    if (cards.isArray()) {
        QJsonArray stripped;
        for (const QJsonValue &card : cards.toArray())
            stripped.append(withoutKundeId(card));
        copy.insert(reisekortKey, stripped);
    } else if (cards.isObject()) {
        QJsonObject stripped;
        const QJsonObject byPosition = cards.toObject();
        for (auto it = byPosition.begin(); it != byPosition.end(); ++it)
            stripped.insert(it.key(), withoutKundeId(it.value()));
        copy.insert(reisekortKey, stripped);
    }
    return copy;
}

} // namespace svk
