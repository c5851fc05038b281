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

void CardStoreFactory::createCardsFromService(const SignInState &signIn)
{
    if (!signIn.loggedIn) {
        hentKortstokk(DeckFetch{signIn, false});
        return;
    }
    platform::UrlRequest ping{QUrl(Constants::URLs::PING())};
    RequestBuilder::addHeadersForRequest(ping);
    AsyncRequest::send(ping, platform::QueuePriority::Default, [self = shared_from_this(), signIn](auto, auto response, auto error) {
        self->renewSessionBeforeRetrievingKortstokk(signIn, response, error);
    });
}

void CardStoreFactory::renewSessionBeforeRetrievingKortstokk(const SignInState &signIn,
                                                             const std::optional<platform::HttpResponse> &response,
                                                             const std::optional<platform::NetError> &error)
{
    const LogFunction function("renewSessionBeforeRetrievingKortstokk");
    const bool renewed = !error && response && response->statusCode / 100 == 2;
    if (error)
        logError(QStringLiteral("An error occured while retrieving session. ") + error->debugDescription(), function);
    else if (!renewed)
        logError(QStringLiteral("An error occured while retrieving session. Status ")
                     + QString::number(response ? response->statusCode : 0),
                 function);
    // The deck is fetched all the same, and shown; whether it may end the session is the fetch's to
    // say (DeckFetch::speaksForTheSession()).
    hentKortstokk(DeckFetch{signIn, renewed});
}

void CardStoreFactory::hentKortstokk(const DeckFetch &fetch)
{
    platform::UrlRequest request{kortstokkAddress()};
    RequestBuilder::addHeadersForRequest(request);
    AsyncRequest::send(request, platform::QueuePriority::Default,
                       [self = shared_from_this(), fetch](auto data, auto response, auto error) {
                           self->hentKortstokkCompletionHandler(fetch, std::move(data), std::move(response), std::move(error));
                       });
}

std::optional<CardList> CardStoreFactory::deckOfAnswer(const QByteArray &data, const std::optional<platform::HttpResponse> &response)
{
    if (response && response->statusCode / 100 != 2) {
        logError(QStringLiteral("Kortstokk answered with status ") + QString::number(response->statusCode)
                     + QStringLiteral("; not read as a deck"),
                 completionFunction);
        return std::nullopt;
    }
    std::optional<CardList> cards = CardConfigurationParser::parseDeck(data);
    if (!cards)
        logError(QStringLiteral("Kortstokk answered with something that is not a deck; not read as one"), completionFunction);
    return cards;
}

void CardStoreFactory::hentKortstokkCompletionHandler(const DeckFetch &fetch, std::optional<QByteArray> data,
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
    // An answer that is no deck (an error page, a maintenance page, an empty or cut-off body) says
    // nothing of the cards or the session: read as a deck it would have no cards and no customer,
    // and so log a signed-in customer out.
    const std::optional<CardList> deck = deckOfAnswer(*data, response);
    if (!deck)
        return;
    // Nor does the answer to a fetch begun before the customer signed in or out: the signed-in deck
    // of a session ended since would store the customer again, and the next activation or start
    // would end that session a second time.
    if (!SignInGeneration::isCurrent(fetch.signIn)) {
        logError(QStringLiteral("Kortstokk answered to a fetch begun before the sign-in state changed; not used"),
                 completionFunction);
        return;
    }
    const CardList &cards = *deck;
    const UserModel user = UserModelParser::parse(*data);

    const bool contradiction = contradictsState(fetch.signIn.loggedIn, user);
    // The state whose cards these are: the fetch's, or, once its forced logout has begun, the
    // logout's own.
    SignInState shownIn = fetch.signIn;
    if (contradiction && fetch.speaksForTheSession()) {
        // Ends the session the fetch began in, and only that one: decided and begun in one step, so
        // that a sign-in or sign-out that has begun meanwhile makes the answer stale and nothing of
        // the logout is carried out (UserManager::onTokenInvalidated()).
        if (const std::optional<quint64> change = SignInGeneration::beginChangeFrom(fetch.signIn)) {
            shownIn = SignInState{*change, false};
            logError(QStringLiteral("Wrong state when retrieving kortstokk. If loggedInn, we should get a partref. And vice verca."),
                     completionFunction);
            Tracking::sharedInstance().trackLogout(LogoutEvent::FORCED_LOGOUT);
            platform::NotificationCenter::defaultCenter().post(
                QString::fromLatin1(Notification::TOKEN_INVALIDATED), nullptr,
                {{QString::fromLatin1(Notification::SIGN_IN_KEY), QVariant::fromValue<qulonglong>(*change)}});
        }
    } else if (contradiction) {
        logError(QStringLiteral("Kortstokk without a partref after a session that was not renewed; the session is judged "
                                "again at the next fetch"),
                 completionFunction);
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
    // Kept only within the fetch's sign-in: a change that begins while it is kept may have cleaned
    // up before it, so the customer's deck and number are taken back then.
    if (!contradiction) {
        const bool customer = fetch.signIn.loggedIn;
        SignInGeneration::keepWithin(
            fetch.signIn,
            [&] {
                StoredPreferences preferences;
                if (customer || preferences.getUserModel().partref().isEmpty())
                    preferences.storeUserModel(user);
                if (const auto failure = m_fileHandler->createOrUpdateFile(deckFileFor(customer), *data)) {
                    Tracking::sharedInstance().trackError(QString::fromLatin1(GA_ERROR_CODES::FS03), *failure);
                    logError(failure->description(), completionFunction);
                }
            },
            [&] {
                if (!customer)
                    return; // the signed-out deck and customer hold nothing of a customer
                StoredPreferences().storeUserModel(*UserModel::anonymousUser());
                m_fileHandler->deleteFile(signedInDeck());
            });
    }
    // Handed over once the deck is stored: whoever the new cards or user reach finds the deck
    // file done, and the fetch has no work left behind them. The hand-over is read when the work's
    // turn comes, on the main thread, where a store that goes takes its hand-over back first; the
    // customer is handed over whether or not a store still listens. Neither is, once the sign-in
    // they belong to has changed (the logout may come between), and the customer not when the deck
    // contradicts it.
    platform::MainQueue::async([self = shared_from_this(), cards, user, shownIn, contradiction]() {
        if (!SignInGeneration::isCurrent(shownIn))
            return;
        if (const std::shared_ptr<Handover> handover = std::atomic_load(&self->m_handover); *handover)
            (*handover)(cards);
        if (!contradiction) {
            UserManager &users = UserManager::sharedInstance();
            SignInGeneration::keepWithin(
                shownIn, [&] { users.setUser(std::make_shared<const UserModel>(user)); },
                [&] { users.setUser(UserModel::anonymousUser()); });
        }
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
