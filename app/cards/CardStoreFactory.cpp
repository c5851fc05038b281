#include "app/cards/CardStoreFactory.h"

#include "app/cards/CardConfigurationParser.h"
#include "app/session/AsyncRequest.h"
#include "app/session/RequestBuilder.h"
#include "app/session/StoredPreferences.h"
#include "app/session/UserManager.h"
#include "app/session/UserModelParser.h"
#include "app/shell/Constants.h"
#include "app/shell/ErrorCodes.h"
#include "app/shell/Logging.h"
#include "app/shell/NotificationNames.h"
#include "app/tracking/Tracking.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/notifications/NotificationCenter.h>

#include <atomic>

namespace svk {

namespace {
const LogFunction completionFunction("hentKortstokkCompletionHandler(_:response:error:)");

QString signedOutDeck() { return QString::fromLatin1(Constants::IKKE_INNLOGGET_KORTSTOKK); }
QString signedInDeck() { return QString::fromLatin1(Constants::INNLOGGET_KORTSTOKK); }
QString deckFileFor(bool loggedIn) { return loggedIn ? signedInDeck() : signedOutDeck(); }
} // namespace

std::shared_ptr<CardStoreFactory> CardStoreFactory::create(std::shared_ptr<CardConfigurationFileHandler> fileHandler)
{
    return std::shared_ptr<CardStoreFactory>(new CardStoreFactory(std::move(fileHandler)));
}

CardStoreFactory::CardStoreFactory(std::shared_ptr<CardConfigurationFileHandler> fileHandler)
    : m_fileHandler(std::move(fileHandler))
    , m_handover(std::make_shared<Handover>())
{
}

void CardStoreFactory::setHandover(Handover handover)
{
    std::atomic_store(&m_handover, std::make_shared<Handover>(std::move(handover)));
}

QUrl CardStoreFactory::kortstokkAddress(const platform::Bundle &bundle)
{
    QString address = Constants::URLs::KORTSTOKK() + QStringLiteral("?platform=iOS");
    if (const std::optional<QString> version = bundle.infoString(QStringLiteral("CFBundleShortVersionString")))
        address += QStringLiteral("&appVersion=") + *version;
    return QUrl(address);
}

bool CardStoreFactory::contradictsState(bool loggedIn, const UserModel &user)
{
    return user.partref().isEmpty() == loggedIn;
}

CardList CardStoreFactory::createCardsFromFile(bool loggedIn)
{
    const LogFunction function("createCardsFromFile");
    if (!m_fileHandler->fileExistsOnDisk(signedOutDeck())) {
        if (const auto failure = m_fileHandler->copyKortstokkShippedWithApplication()) {
            logError(failure->description(), function);
            Tracking::sharedInstance().trackError(QString::fromLatin1(GA_ERROR_CODES::FS01), *failure);
        }
    }
    std::optional<FileHandlerError> failure;
    const std::optional<QByteArray> read = m_fileHandler->getConfigDataFromDisk(deckFileFor(loggedIn), &failure);
    if (!read) {
        logError(failure->description(), function);
        return {};
    }
    return CardConfigurationParser::parse(*read);
}

void CardStoreFactory::createCardsFromService(bool loggedIn)
{
    if (!loggedIn) {
        hentKortstokk(false);
        return;
    }
    platform::UrlRequest ping{QUrl(Constants::URLs::PING())};
    RequestBuilder::addHeadersForRequest(ping);
    AsyncRequest::send(ping, platform::QueuePriority::Default, [self = shared_from_this()](auto, auto, auto error) {
        self->renewSessionBeforeRetrievingKortstokk(std::move(error));
    });
}

void CardStoreFactory::renewSessionBeforeRetrievingKortstokk(std::optional<platform::NetError> error)
{
    if (error)
        logError(QStringLiteral("An error occured while retrieving session. ") + error->debugDescription(),
                 "renewSessionBeforeRetrievingKortstokk");
    hentKortstokk(true);
}

void CardStoreFactory::hentKortstokk(bool loggedIn)
{
    platform::UrlRequest request{kortstokkAddress()};
    RequestBuilder::addHeadersForRequest(request);
    AsyncRequest::send(request, platform::QueuePriority::Default,
                       [self = shared_from_this(), loggedIn](auto data, auto response, auto error) {
                           self->hentKortstokkCompletionHandler(loggedIn, std::move(data), std::move(response),
                                                                std::move(error));
                       });
}

void CardStoreFactory::hentKortstokkCompletionHandler(bool loggedIn, std::optional<QByteArray> data,
                                                      std::optional<platform::HttpResponse> response,
                                                      std::optional<platform::NetError> error)
{
    if (error) {
        logError(QStringLiteral("An error has occured while retrieving kortstokk"), completionFunction);
        return;
    }
    if (!data) {
        logError(QStringLiteral("Something went wrong when retrieving kortstokk"), completionFunction);
        return;
    }
    // An error page (a maintenance page, a 5xx from a proxy) is no deck: read as one it would have
    // no cards and no customer, and so log a signed-in customer out.
    if (response && (response->statusCode < 200 || response->statusCode > 299)) {
        logError(QStringLiteral("Kortstokk answered with status ") + QString::number(response->statusCode)
                     + QStringLiteral("; not read as a deck"),
                 completionFunction);
        return;
    }
    const CardList cards = CardConfigurationParser::parse(*data);
    const UserModel user = UserModelParser::parse(*data);

    const bool contradiction = contradictsState(loggedIn, user);
    if (contradiction) {
        logError(QStringLiteral("Wrong state when retrieving kortstokk. If loggedInn, we should get a partref. And vice verca."),
                 completionFunction);
        Tracking::sharedInstance().trackLogout(LogoutEvent::FORCED_LOGOUT);
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_INVALIDATED));
    }
    if (cards.isEmpty()) {
        logError(QStringLiteral("Cards retrieved has 0 items in it. Will not update cards."), completionFunction);
        return;
    }
    // A deck that contradicts the state belongs to neither deck file: written under the state the
    // fetch started in, an anonymous deck would become the signed-in deck (or a customer's deck the
    // signed-out one), and a customer reference kept while signed out would end every later
    // activation in a logout.
    // Nor does a signed-out deck take the place of a signed-in customer whose session has not ended
    // (a sign-out whose logout page failed, a token gone while the app was away): that customer is
    // what tells an activation to end the session, and only its logout ("logoutevent", the user
    // manager) forgets it.
    if (!contradiction) {
        StoredPreferences preferences;
        if (loggedIn || preferences.getUserModel().partref().isEmpty())
            preferences.storeUserModel(user);
        if (const auto failure = m_fileHandler->createOrUpdateFile(deckFileFor(loggedIn), *data)) {
            Tracking::sharedInstance().trackError(QString::fromLatin1(GA_ERROR_CODES::FS03), *failure);
            logError(failure->description(), completionFunction);
        }
    }
    // Handed over once the deck is stored: whoever the new cards or user reach finds the deck
    // file done, and the fetch has no work left behind them. The hand-over is read when the work's
    // turn comes, on the main thread, where a store that goes takes its hand-over back first; the
    // customer is handed over whether or not a store still listens.
    platform::MainQueue::async([self = shared_from_this(), cards, user]() {
        if (const std::shared_ptr<Handover> handover = std::atomic_load(&self->m_handover); *handover)
            (*handover)(cards);
        UserManager::sharedInstance().setUser(std::make_shared<const UserModel>(user));
    });
}

void CardStoreFactory::deleteInnloggetKortstokk()
{
    if (const auto failure = m_fileHandler->deleteFile(signedInDeck())) {
        logError(failure->description(), "deleteInnloggetKortstokk()");
        Tracking::sharedInstance().trackError(QString::fromLatin1(GA_ERROR_CODES::FS02), *failure);
    }
}

} // namespace svk
