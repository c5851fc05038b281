#pragma once

#include "app/cards/Card.h"
#include "app/cards/CardConfigurationFileHandler.h"
#include "app/session/SignInGeneration.h"
#include "app/session/UserModel.h"

#include <platform/bundle/Bundle.h>
#include <platform/net/HttpResponse.h>
#include <platform/net/NetError.h>

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace svk {

// What a deck fetch carries from its start to its answer: the sign-in state it began in, and
// whether the back end renewed that sign-in's web session right before (the ping; a signed-out
// fetch has none to renew).
struct DeckFetch {
    SignInState signIn;
    bool sessionRenewed = false;

    // Whether the deck answered is the back end's word on the session, so that one that contradicts
    // the sign-in state ends it: always when signed out; when signed in, only after the session was
    // renewed (without it the back end answers the signed-out deck to a session that may well
    // last, and the next fetch whose ping succeeds judges again).
    bool speaksForTheSession() const { return !signIn.loggedIn || sessionRenewed; }
};

// Makes the card list for the card store: from the deck file of the signed-in state (the signed-out
// deck restored from the bundle's copy when missing), and from the back end (after a session ping
// when signed in). A fetched deck goes to the store and its customer to the user manager on the
// main queue, and onto disk for the next start. A deck that contradicts the signed-in state is
// handed over nowhere: it forces a logout when it speaks for the session (DeckFetch), whose
// signed-out deck then takes the screen; when it does not, the signed-in cards stay, and a
// signed-in fetch whose ping failed has its ping tried again after a short back-off until one
// succeeds. Only a well-formed deck counts: any other answer changes nothing. Failures are logged;
// file failures are reported as FS01 to FS03.
// Replies are handled on the URL session's callback thread; several fetches may run at once. What
// a fetch keeps of the customer (the stored customer, the deck file, the user manager's) it keeps
// only while the sign-in state it began in is the present one (SignInGeneration); an answer to a
// fetch begun in another is not used at all.
class CardStoreFactory : public std::enable_shared_from_this<CardStoreFactory> {
public:
    // Receives a fetched, non-empty card list on the main queue (the owning store sets it, and sets
    // an empty one before it goes; both on the main thread, where it is read).
    using Handover = std::function<void(CardList cards)>;

    static std::shared_ptr<CardStoreFactory> create(
        std::shared_ptr<CardConfigurationFileHandler> fileHandler = std::make_shared<CardConfigurationFileHandler>());
    virtual ~CardStoreFactory() = default;

    void setHandover(Handover handover);
    CardConfigurationFileHandler &cardConfigurationFileHandler() { return *m_fileHandler; }

    virtual CardList createCardsFromFile(bool loggedIn);
    // A fetch for `signIn`, noted by the caller as it asks (SignInGeneration::current()).
    virtual void createCardsFromService(const SignInState &signIn);
    virtual void hentKortstokk(const DeckFetch &fetch);
    virtual void deleteInnloggetKortstokk();
    // Hands the signed-out deck over on the main queue, as a sign-out begins: from its file, else the
    // bundle's copy (restored in its place), so that the signed-in cards leave the screen whatever
    // the sign-out's own fetch answers.
    void handOverSignedOutDeck();

    void renewSessionBeforeRetrievingKortstokk(const SignInState &signIn, const std::optional<platform::HttpResponse> &response,
                                               const std::optional<platform::NetError> &error);
    void hentKortstokkCompletionHandler(const DeckFetch &fetch, std::optional<QByteArray> data,
                                        std::optional<platform::HttpResponse> response,
                                        std::optional<platform::NetError> error);

    // The deck's address: "?platform=iOS", and "&appVersion=" with the bundle's short version.
    static QUrl kortstokkAddress(const platform::Bundle &bundle = platform::Bundle::main());
    // Signed in and no customer reference, or signed out with one.
    static bool contradictsState(bool loggedIn, const UserModel &user);
    // The cards of an answer that is a deck: a 2xx answer whose body is a card-deck document
    // (CardConfigurationParser::parseDeck()); none for anything else, whatever it holds (an error
    // page, an empty or truncated body, a maintenance page sent with 200), after a log line.
    static std::optional<CardList> deckOfAnswer(const QByteArray &data, const std::optional<platform::HttpResponse> &response);

protected:
    explicit CardStoreFactory(std::shared_ptr<CardConfigurationFileHandler> fileHandler);

private:
    // The ping of a signed-in fetch that could not judge the session, tried again (main thread).
    void judgeSessionLater(const SignInState &signIn);

    std::shared_ptr<CardConfigurationFileHandler> m_fileHandler;
    std::shared_ptr<Handover> m_handover; // replaced whole; read on the main queue
    // Main thread: whether a ping is due again, and the wait before the next one.
    bool m_judgementDue = false;
    double m_judgementDelay;
};

} // namespace svk
