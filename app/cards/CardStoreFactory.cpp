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
#include "app/shell/UrlCategorizer.h"
#include "app/tracking/Tracking.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/notifications/NotificationCenter.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <atomic>
#include <utility>

namespace svk {

namespace {
const LogFunction completionFunction("hentKortstokkCompletionHandler(_:response:error:)");

// The factories' fetches timed to go again (each factory's own is on the main thread).
std::atomic<int> &judgementsDue()
{
    static std::atomic<int> count{0};
    return count;
}

QString signedOutDeck() { return QString::fromLatin1(Constants::IKKE_INNLOGGET_KORTSTOKK); }
QString signedInDeck() { return QString::fromLatin1(Constants::INNLOGGET_KORTSTOKK); }
QString deckFileFor(bool loggedIn) { return loggedIn ? signedInDeck() : signedOutDeck(); }

// The waits before a signed-in fetch that failed (its ping or its deck) goes again: short at first,
// growing while the fetches keep failing (the back end or the network is down), never past a minute.
constexpr double firstJudgementDelay = 2.0;
constexpr double lastJudgementDelay = 60.0;
} // namespace

std::shared_ptr<CardStoreFactory> CardStoreFactory::create(std::shared_ptr<CardConfigurationFileHandler> fileHandler)
{
    return std::shared_ptr<CardStoreFactory>(new CardStoreFactory(std::move(fileHandler)));
}

CardStoreFactory::CardStoreFactory(std::shared_ptr<CardConfigurationFileHandler> fileHandler)
    : m_fileHandler(std::move(fileHandler))
    , m_handover(std::make_shared<Handover>())
    , m_judgementDelay(firstJudgementDelay)
{
}

void CardStoreFactory::setHandover(Handover handover)
{
    std::atomic_store(&m_handover, std::make_shared<Handover>(std::move(handover)));
}

void CardStoreFactory::setRetryWait(RetryWait wait)
{
    m_retryWait = std::move(wait);
}

void CardStoreFactory::setFetchFailed(FetchFailed failed)
{
    m_fetchFailed = std::move(failed);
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
    AsyncRequest::send(ping, platform::QueuePriority::Default,
                       [self = shared_from_this(), signIn](auto data, auto response, auto error) {
                           self->renewSessionBeforeRetrievingKortstokk(signIn, data, response, error);
                       });
}

bool CardStoreFactory::pingRenewed(const std::optional<QByteArray> &data, const std::optional<platform::HttpResponse> &response,
                                   const std::optional<platform::NetError> &error)
{
    if (error || !response || response->statusCode / 100 != 2 || !data)
        return false;
    QJsonParseError parsed;
    const QJsonDocument answer = QJsonDocument::fromJson(*data, &parsed);
    return parsed.error == QJsonParseError::NoError && answer.isObject()
        && answer.object().value(QStringLiteral("status")).toString() == QLatin1String("ok");
}

void CardStoreFactory::renewSessionBeforeRetrievingKortstokk(const SignInState &signIn, const std::optional<QByteArray> &data,
                                                             const std::optional<platform::HttpResponse> &response,
                                                             const std::optional<platform::NetError> &error)
{
    const LogFunction function("renewSessionBeforeRetrievingKortstokk");
    // Only the ping's own answer renewed the web session: a gateway's page sent with 200 did not,
    // and the deck fetched after it, without the token, would be the signed-out one.
    const bool renewed = pingRenewed(data, response, error);
    if (error)
        logError(QStringLiteral("An error occured while retrieving session. ") + error->debugDescription(), function);
    else if (!renewed)
        logError(QStringLiteral("An error occured while retrieving session. Status ")
                     + QString::number(response ? response->statusCode : 0)
                     + QStringLiteral(", the answer is not the ping's"),
                 function);
    // The login service answering the ping is the back end's word too: the session has ended (a
    // token it no longer knows), and the deck fetched after it may say so.
    const bool ended = !renewed && !error && response && UrlCategorizer::isLoginUrl(response->url);
    // The deck is fetched all the same (the web session may still be alive); whether it may end the
    // session, or take the screen, is the fetch's to say (DeckFetch::speaksForTheSession()).
    hentKortstokk(DeckFetch{signIn, renewed || ended});
}

void CardStoreFactory::hentKortstokk(const DeckFetch &fetch)
{
    platform::UrlRequest request{kortstokkAddress()};
    RequestBuilder::addHeadersForRequest(request);
    AsyncRequest::send(request, platform::QueuePriority::Default,
                       [self = shared_from_this(), fetch](auto data, auto response, auto error) {
                           const bool done = self->hentKortstokkCompletionHandler(fetch, std::move(data), std::move(response),
                                                                                  std::move(error));
                           // Behind the fetch's hand-over on the main queue: a signed-in fetch whose
                           // ping failed has not judged the session, and one whose deck did not come
                           // has left the customer without his cards; either goes again. One that
                           // did both ends the waits.
                           if (fetch.signIn.loggedIn) {
                               platform::MainQueue::async(std::weak_ptr<CardStoreFactory>(self), [fetch, done](CardStoreFactory &factory) {
                                   if (!SignInGeneration::isCurrent(fetch.signIn))
                                       return; // the change has fetched a deck of its own
                                   if (fetch.sessionRenewed && done)
                                       factory.endBackOff();
                                   else
                                       factory.judgeSessionLater(fetch.signIn);
                               });
                           }
                       });
}

void CardStoreFactory::endBackOff()
{
    m_judgementDelay = firstJudgementDelay;
    setJudgementDue(false);
    ++m_judgementTicket; // a fetch still due is not needed
}

void CardStoreFactory::setJudgementDue(bool due)
{
    if (std::exchange(m_judgementDue, due) != due)
        judgementsDue() += due ? 1 : -1;
}

bool CardStoreFactory::fetchTimedToGoAgain()
{
    return judgementsDue() > 0;
}

CardStoreFactory::~CardStoreFactory()
{
    setJudgementDue(false);
}

void CardStoreFactory::judgeSessionLater(const SignInState &signIn)
{
    // The back-off is a sign-in's: a later one starts from the first wait, and a fetch still due for
    // an earlier one is dropped.
    if (signIn.generation != m_backOffFor) {
        m_backOffFor = signIn.generation;
        endBackOff();
    }
    // The sign-in's cards did not come with this fetch: whoever waits for them hears it, whether
    // or not a fetch is due already. Copied first: the store it calls may set another.
    if (const FetchFailed failed = m_fetchFailed)
        failed(signIn);
    // One fetch due at a time: fetches of one sign-in that failed together share it.
    if (m_judgementDue)
        return;
    setJudgementDue(true);
    const quint64 ticket = ++m_judgementTicket;
    const double delay = m_judgementDelay;
    m_judgementDelay = std::min(delay * 2, lastJudgementDelay);
    const double wait = m_retryWait ? m_retryWait(delay) : delay;
    platform::MainQueue::after(wait, weak_from_this(), [signIn, ticket](CardStoreFactory &self) {
        if (ticket != self.m_judgementTicket)
            return;
        self.setJudgementDue(false);
        // A sign-in or sign-out meanwhile has fetched a deck of its own.
        if (SignInGeneration::isCurrent(signIn))
            self.createCardsFromService(signIn);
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

bool CardStoreFactory::hentKortstokkCompletionHandler(const DeckFetch &fetch, std::optional<QByteArray> data,
                                                      std::optional<platform::HttpResponse> response,
                                                      std::optional<platform::NetError> error)
{
    if (error) {
        logError(QStringLiteral("An error has occured while retrieving kortstokk"), completionFunction);
        return false;
    }
    if (!data) {
        logError(QStringLiteral("Something went wrong when retrieving kortstokk"), completionFunction);
        return false;
    }
    // An answer that is no deck (an error page, a maintenance page, an empty or cut-off body) says
    // nothing of the cards or the session: read as a deck it would have no cards and no customer,
    // and so log a signed-in customer out.
    const std::optional<CardList> deck = deckOfAnswer(*data, response);
    if (!deck)
        return false;
    // Nor does the answer to a fetch begun before the customer signed in or out: the signed-in deck
    // of a session ended since would store the customer again, and the next activation or start
    // would end that session a second time.
    if (!SignInGeneration::isCurrent(fetch.signIn)) {
        logError(QStringLiteral("Kortstokk answered to a fetch begun before the sign-in state changed; not used"),
                 completionFunction);
        return true;
    }
    const CardList &cards = *deck;
    const UserModel user = UserModelParser::parse(*data);

    const bool contradiction = contradictsState(fetch.signIn.loggedIn, user);
    if (contradiction && fetch.speaksForTheSession()) {
        // Ends the session the fetch began in, and only that one: decided and begun in one step, so
        // that a sign-in or sign-out that has begun meanwhile makes the answer stale and nothing of
        // the logout is carried out (UserManager::onTokenInvalidated()).
        if (const std::optional<quint64> change = SignInGeneration::beginChangeFrom(fetch.signIn)) {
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
    // Nor is it shown: a signed-out deck over a customer whose session may well last would offer
    // him the login for as long as the app runs, a customer's deck would show him signed in while
    // signed out. The logout it forces shows the signed-out deck; else the cards on screen stay.
    if (contradiction)
        return fetch.speaksForTheSession();
    if (cards.isEmpty()) {
        logError(QStringLiteral("Cards retrieved has 0 items in it. Will not update cards."), completionFunction);
        return false;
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
    // Handed over once the deck is stored: whoever the new cards or user reach finds the deck
    // file done, and the fetch has no work left behind them. The hand-over is read when the work's
    // turn comes, on the main thread, where a store that goes takes its hand-over back first; the
    // customer is handed over whether or not a store still listens. Neither is, once the sign-in
    // they belong to has changed (the logout may come between).
    platform::MainQueue::async([self = shared_from_this(), cards, user, signIn = fetch.signIn]() {
        if (!SignInGeneration::isCurrent(signIn))
            return;
        if (const std::shared_ptr<Handover> handover = std::atomic_load(&self->m_handover); *handover)
            (*handover)(cards);
        UserManager &users = UserManager::sharedInstance();
        SignInGeneration::keepWithin(
            signIn, [&] { users.setUser(std::make_shared<const UserModel>(user)); },
            [&] { users.setUser(UserModel::anonymousUser()); });
    });
    return true;
}

void CardStoreFactory::handOverSignedOutDeck()
{
    // Read when its turn comes on the main thread, before the hand-over of any fetch begun after it.
    platform::MainQueue::async([self = shared_from_this()]() {
        const std::shared_ptr<Handover> handover = std::atomic_load(&self->m_handover);
        if (!*handover)
            return;
        CardList cards = self->createCardsFromFile(false);
        if (cards.isEmpty()) {
            // A file with no cards in it was never a fetched deck (none is stored without cards):
            // the bundle's copy takes its place.
            self->m_fileHandler->deleteFile(signedOutDeck());
            cards = self->createCardsFromFile(false);
        }
        if (!cards.isEmpty())
            (*handover)(cards);
    });
}

void CardStoreFactory::handOverSignedInDeckFile(const SignInState &signIn)
{
    // Read when its turn comes on the main thread, before the hand-over of the sign-in's own fetch.
    platform::MainQueue::async([self = shared_from_this(), signIn]() {
        const std::shared_ptr<Handover> handover = std::atomic_load(&self->m_handover);
        if (!*handover || !signIn.loggedIn || !SignInGeneration::isCurrent(signIn))
            return;
        (*handover)(self->createCardsFromFile(true));
    });
}

void CardStoreFactory::deleteInnloggetKortstokk()
{
    if (const auto failure = m_fileHandler->deleteFile(signedInDeck())) {
        logError(failure->description(), "deleteInnloggetKortstokk()");
        Tracking::sharedInstance().trackError(QString::fromLatin1(GA_ERROR_CODES::FS02), *failure);
    }
}

void CardStoreFactory::deleteSignedInDeckFileLeftBehind()
{
    if (m_fileHandler->fileExistsOnDisk(signedInDeck()))
        deleteInnloggetKortstokk();
}

} // namespace svk
