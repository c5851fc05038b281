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
// whether the back end renewed that sign-in's web session right before (the ping answered with its
// own answer, `pingRenewed`), or said it had ended (the login service answered the ping); a
// signed-out fetch has none to renew.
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
// signed-out deck then takes the screen; when it does not, the signed-in cards stay. Only a
// well-formed deck counts: any other answer changes nothing. A signed-in fetch that did not both
// renew the session and get a deck (a failed ping, an answer that is no deck, a time-out) goes
// again, ping and deck, after a back-off that starts at 2 s and doubles up to a minute, until one
// does; each such retry is told to the store (FetchFailed). Failures are logged; file failures are
// reported as FS01 to FS03.
// Replies are handled on the URL session's callback thread; several fetches may run at once. What
// a fetch keeps of the customer (the stored customer, the deck file, the user manager's) it keeps
// only while the sign-in state it began in is the present one (SignInGeneration); an answer to a
// fetch begun in another is not used at all.
class CardStoreFactory : public std::enable_shared_from_this<CardStoreFactory> {
public:
    // Receives a card list on the main queue (the owning store sets it, and sets an empty one before
    // it goes; both on the main thread, where it is read): a fetched deck or a deck file, never
    // empty, but for a signed-in customer whose deck is at hand neither on disk nor from the back
    // end yet (handOverSignedInDeckFile), whose list is empty.
    using Handover = std::function<void(CardList cards)>;
    // The wait before a signed-in fetch goes again, given the wait the back-off asks for (seconds);
    // the default waits as asked. Tests observe the waits through it, and shorten them.
    using RetryWait = std::function<double(double asked)>;
    // Hears, on the main thread, that a fetch of the signed-in `signIn` has failed and goes again
    // after a wait (its retry is timed then): the owning store sets it, so that its stand-in no
    // longer says the cards are on their way.
    using FetchFailed = std::function<void(const SignInState &signIn)>;

    static std::shared_ptr<CardStoreFactory> create(
        std::shared_ptr<CardConfigurationFileHandler> fileHandler = std::make_shared<CardConfigurationFileHandler>());
    virtual ~CardStoreFactory();
    // Whether a factory has a fetch of its deck timed to go again (judgeSessionLater), which no
    // request shows while it waits: what the program still does by itself.
    static bool fetchTimedToGoAgain();

    void setHandover(Handover handover);
    // Main thread.
    void setRetryWait(RetryWait wait);
    // Main thread.
    void setFetchFailed(FetchFailed failed);
    CardConfigurationFileHandler &cardConfigurationFileHandler() { return *m_fileHandler; }

    virtual CardList createCardsFromFile(bool loggedIn);
    // A fetch for `signIn`, noted by the caller as it asks (SignInGeneration::current()).
    virtual void createCardsFromService(const SignInState &signIn);
    virtual void hentKortstokk(const DeckFetch &fetch);
    virtual void deleteInnloggetKortstokk();
    // The same when the file is there (nothing logged otherwise): a signed-out start's, for a file
    // an ended session left behind.
    void deleteSignedInDeckFileLeftBehind();
    // Hands the signed-out deck over on the main queue, as a sign-out begins: from its file, else the
    // bundle's copy (restored in its place), so that the signed-in cards leave the screen whatever
    // the sign-out's own fetch answers.
    void handOverSignedOutDeck();
    // Hands the signed-in deck's file over on the main queue, as a sign-in has stored its token
    // (`signIn`, noted then): the signed-out deck leaves the screen at once, for the customer's own
    // cards, or, without a file, for an empty list (the store's "signed in, no cards yet"). Nothing
    // when the sign-in state has changed by then.
    void handOverSignedInDeckFile(const SignInState &signIn);

    void renewSessionBeforeRetrievingKortstokk(const SignInState &signIn, const std::optional<QByteArray> &data,
                                               const std::optional<platform::HttpResponse> &response,
                                               const std::optional<platform::NetError> &error);
    // True when the fetch has done its work: its deck handed over, or its contradiction judged (a
    // logout begun, or not when it does not speak for the session), or its sign-in over. False when
    // no deck came (an error, no body, an answer that is no deck or has no cards), or a contradiction
    // could not be judged: a signed-in fetch then goes again.
    bool hentKortstokkCompletionHandler(const DeckFetch &fetch, std::optional<QByteArray> data,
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
    // Whether a session ping's answer is the ping's own, and so renewed the web session: a 2xx
    // answer whose body is the JSON object the ping answers, {"status": "ok"}. Anything else (an
    // error, a gateway's maintenance or error page sent with 200, an empty or cut-off body, the
    // login service's page) renewed nothing.
    static bool pingRenewed(const std::optional<QByteArray> &data, const std::optional<platform::HttpResponse> &response,
                            const std::optional<platform::NetError> &error);

protected:
    explicit CardStoreFactory(std::shared_ptr<CardConfigurationFileHandler> fileHandler);

private:
    // A signed-in fetch that did not get its deck, or could not judge the session, tried again
    // (main thread).
    void judgeSessionLater(const SignInState &signIn);
    // A fetch has done its work: the waits start again from the first, and none is due (main thread).
    void endBackOff();
    void setJudgementDue(bool due);

    std::shared_ptr<CardConfigurationFileHandler> m_fileHandler;
    std::shared_ptr<Handover> m_handover; // replaced whole; read on the main queue
    // Main thread: the sign-in the back-off belongs to, whether its fetch is due again, the ticket
    // of that wait (a later sign-in's voids it), the wait before the next one, and how it is waited.
    quint64 m_backOffFor = 0;
    bool m_judgementDue = false;
    quint64 m_judgementTicket = 0;
    double m_judgementDelay;
    RetryWait m_retryWait;
    FetchFailed m_fetchFailed; // main thread
};

} // namespace svk
