// The card store and its factory against the sandbox's decks, with the deck files in a folder of
// their own.
#include "CardsTestSupport.h"
#include "HttpsFetch.h"
#include "LateTrafficCheck.h"
#include "SandboxProcess.h"
#include "SessionTestSupport.h"

#include <app/cards/CardConfigurationParser.h>
#include <app/cards/CardStore.h>
#include <app/session/RequestBuilder.h>
#include <app/session/SignInGeneration.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>
#include <app/shell/NotificationNames.h>

#include <platform/dispatch/Dispatch.h>
#include <platform/net/CookieStore.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace svk;
using cardstest::Observed;
using cardstest::systemNames;
using sessiontest::Backend;

namespace cardstoretest {

const QStringList signedOutDeck{"innlogging-utlogging", "velkommen", "reisekort", "bank", "kontakt"};
const QStringList signedInDeck{"innlogging-utlogging", "oversikt", "reisekort", "velkommen", "bank", "kontakt"};

void setDeck(const QString &query)
{
    testsupport::httpsFetch(Backend::shared().baseUrl() + "/__sandbox/kortstokk?" + query, testsupport::SandboxProcess::caFile());
}

sessiontest::Reply fetchDeck(const QString &mode)
{
    setDeck("deck=" + mode);
    return sessiontest::send(platform::UrlRequest(CardStoreFactory::kortstokkAddress()));
}

const QString deckPath = QStringLiteral("/system/applikasjoner/mobilapp-tarnvik/kortstokk");
const QString pingPath = QStringLiteral("/ip-web/kunde/ping");

// A fetch that begins now, its session renewed when signed in (as after a ping that succeeded).
DeckFetch fetchBegunNow()
{
    return DeckFetch{SignInGeneration::current(), true};
}

// The next request to `path` gets the sandbox's broken answer `fault` (sandbox/HostileMode.h).
bool breakNext(const QString &path, const QString &fault)
{
    const QJsonObject rule{{"fault", fault}, {"match", path}, {"times", 1}};
    return testsupport::httpsFetch(Backend::shared().baseUrl() + "/__sandbox/hostile", testsupport::SandboxProcess::caFile(),
                                   "PUT", QJsonDocument(rule).toJson(QJsonDocument::Compact), "application/json")
               .status
        == 200;
}

// Every request to `path` gets the sandbox's broken answer `fault`, until the rules are removed.
bool breakAll(const QString &path, const QString &fault)
{
    const QJsonObject rule{{"fault", fault}, {"match", path}};
    return testsupport::httpsFetch(Backend::shared().baseUrl() + "/__sandbox/hostile", testsupport::SandboxProcess::caFile(),
                                   "PUT", QJsonDocument(rule).toJson(QJsonDocument::Compact), "application/json")
               .status
        == 200;
}

void healPingAndDeck()
{
    testsupport::httpsFetch(Backend::shared().baseUrl() + "/__sandbox/hostile", testsupport::SandboxProcess::caFile(), "DELETE");
    setDeck("reset=1");
    Backend::shared().set(QStringLiteral("ping=ok"));
}

int requestsTo(const QString &path, bool answeredOnly)
{
    int count = 0;
    const QJsonArray log = answeredOnly ? Backend::shared().requests() : Backend::shared().arrivedRequests();
    for (const QJsonValue &request : log)
        count += request.toObject().value("path").toString() == path ? 1 : 0;
    return count;
}

bool decksArrived(int count)
{
    return QTest::qWaitFor([count] { return requestsTo(deckPath, false) == count; }, 20000);
}

bool decksAnswered(int count)
{
    return QTest::qWaitFor([count] { return requestsTo(deckPath, true) == count; }, 20000);
}

// Runs what the main queue holds now, and then returns.
bool mainQueueDone()
{
    auto done = std::make_shared<bool>(false);
    platform::MainQueue::async([done] { *done = true; });
    return QTest::qWaitFor([done] { return *done; }, 10000);
}

class CardStoreRoads : public ::testing::Test {
protected:
    void SetUp() override
    {
        Backend::shared().startClean();
        setDeck("reset=1");
        UserManager::sharedInstance();
        files = std::make_shared<CardConfigurationFileHandler>(dir.path(), platform::Bundle::main());
        factory = CardStoreFactory::create(files);
    }
    void TearDown() override
    {
        // A forced logout sends the device removals owed: their answers.
        EXPECT_TRUE(sessiontest::owedRemovalsEnded());
        setDeck("reset=1");
        Backend::shared().letAnswersGo(deckPath);
        Backend::shared().letAnswersGo(pingPath);
        testsupport::httpsFetch(Backend::shared().baseUrl() + "/__sandbox/hostile", testsupport::SandboxProcess::caFile(), "DELETE");
        Backend::shared().set(QStringLiteral("ping=ok"));
    }

    // The waits the factory's back-off asks for, in order; each is waited 20 ms.
    void recordRetryWaits()
    {
        factory->setRetryWait([this](double asked) {
            retryWaits.push_back(asked);
            return 0.02;
        });
    }
    // The store and the factory go: a fetch under way ends, and none due goes (its wait holds the
    // factory weakly).
    void endFetches(std::unique_ptr<CardStore> &store)
    {
        store.reset();
        factory.reset();
        EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
        EXPECT_TRUE(mainQueueDone());
    }
    // A signed-in start as the app makes it: the customer restored, the token of a device the back
    // end knows stored, no web session (the ping opens one).
    static void signedInStart()
    {
        const UserModel customer(QStringLiteral("1000234567"), QStringLiteral("1;3"));
        StoredPreferences().storeUserModel(customer);
        UserManager::sharedInstance().setUser(std::make_shared<const UserModel>(customer));
        const QString base = Backend::shared().baseUrl();
        const auto state = testsupport::httpsFetch(base + "/__sandbox/session?newsession=1", testsupport::SandboxProcess::caFile());
        const QByteArray session = QJsonDocument::fromJson(state.body).object().value("newSession").toString().toUtf8();
        const auto registration = testsupport::httpsFetch(
            base + "/ip-web/kunde/devicer/kort-test/Testtelefon", testsupport::SandboxProcess::caFile(), "POST",
            {"Cookie: PD-S-SESSION-ID=" + session, "X-Requested-By: csrf", "Content-Length: 0"});
        ASSERT_EQ(registration.status, 200);
        TokenStore::storeToken(QString::fromUtf8(registration.body));
    }

    // Each fetch holds the factory until its last step (the hand-over on the main thread) has run:
    // none is under way once only its `owners` hold it.
    bool fetchesEnded(long owners) const
    {
        return QTest::qWaitFor([&] { return factory.use_count() == owners; }, 20000);
    }

    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QByteArray contents(const char *name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::shared_ptr<CardConfigurationFileHandler> files;
    std::shared_ptr<CardStoreFactory> factory;
    std::vector<double> retryWaits;
};

TEST_F(CardStoreRoads, SignedOutStartsFromTheShippedDeckAndStoresTheFetchedOne)
{
    // The back end's deck has the shipped deck's cards in other bytes (its own host in the
    // addresses), so the file tells which of the two it holds.
    const QByteArray shipped =
        platform::Bundle::main().dataForResource(QStringLiteral("ikke-innlogget-kortstokk"), QStringLiteral("xml")).value_or("");
    ASSERT_FALSE(shipped.isEmpty());
    const sessiontest::Reply fetched = sessiontest::send(platform::UrlRequest(CardStoreFactory::kortstokkAddress()));
    ASSERT_TRUE(fetched.data);
    ASSERT_NE(*fetched.data, shipped);

    Observed userUpdated(Notification::USER_UPDATED);
    Observed newCards(Notification::NEW_CARD_CONFIG_AVAILABLE);
    CardStore store(factory);
    EXPECT_EQ(systemNames(store.cards()), signedOutDeck) << "the shipped deck, restored into the folder";
    EXPECT_EQ(contents(Constants::IKKE_INNLOGGET_KORTSTOKK), shipped);

    // The deck is stored before the fetch hands over its cards and customer.
    ASSERT_TRUE(userUpdated.waitFor());
    EXPECT_EQ(contents(Constants::IKKE_INNLOGGET_KORTSTOKK), *fetched.data);
    QCoreApplication::processEvents();
    EXPECT_EQ(newCards.count(), 0) << "the back end's deck has the same cards";
    EXPECT_FALSE(QFile::exists(file(Constants::INNLOGGET_KORTSTOKK)));
    EXPECT_EQ(store.getCardWithSystemName("reisekort"), store.cards().at(2));
    EXPECT_EQ(store.getCardWithSystemName("finnes-ikke"), nullptr);
}

TEST_F(CardStoreRoads, SignedInFetchesTheCustomersDeckAfterAPingAndLogoutDeletesIt)
{
    TokenStore::storeToken(QStringLiteral("kort-test-token"));
    Backend::shared().signInOnTheWeb();
    Observed newCards(Notification::NEW_CARD_CONFIG_AVAILABLE);
    CardStore store(factory);
    EXPECT_TRUE(store.cards().isEmpty()) << "no signed-in deck stored yet, and no fall-back";

    ASSERT_TRUE(newCards.waitFor());
    EXPECT_EQ(systemNames(store.cards()), signedInDeck);
    ASSERT_TRUE(QTest::qWaitFor([] { return UserManager::sharedInstance().getUser()->partref() == "1000234567"; }, 10000));
    EXPECT_EQ(UserManager::sharedInstance().getUser()->kundeForhold(), QStringLiteral("1;3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file(Constants::INNLOGGET_KORTSTOKK)); }, 10000));
    EXPECT_EQ(StoredPreferences().getUserModel().partref(), QStringLiteral("1000234567"));
    const QJsonArray pings = Backend::shared().requestsTo("/ip-web/kunde/ping");
    ASSERT_EQ(pings.size(), 1);

    // The logout, as the app's comes once the back end has ended the web session: it deletes the
    // signed-in deck at once, before the new fetch has answered, and that fetch brings the
    // signed-out deck (the test waits for it: its answer is the store's until the store goes).
    platform::CookieStore::shared().deleteAllCookies();
    TokenStore::deleteToken();
    platform::NotificationCenter::defaultCenter().post(Notification::LOGOUT_EVENT);
    EXPECT_FALSE(QFile::exists(file(Constants::INNLOGGET_KORTSTOKK)));
    ASSERT_TRUE(newCards.waitFor(2));
    EXPECT_EQ(systemNames(store.cards()), signedOutDeck);
    EXPECT_TRUE(UserManager::sharedInstance().getUser()->partref().isEmpty());
    EXPECT_FALSE(QFile::exists(file(Constants::INNLOGGET_KORTSTOKK)));
}

TEST_F(CardStoreRoads, AnAnswerThatIsNoDeckOrABrokenDeckChangesNothing)
{
    CardList handedOver;
    factory->setHandover([&handedOver](CardList cards) { handedOver = cards; });
    struct Case {
        const char *mode;
        bool loggedIn;
    };
    // An answer that is no deck, whatever its status, says nothing of the session: a signed-in
    // customer is not logged out by an error page, a maintenance page sent with 200, an empty body
    // or a cut-off deck. Decks of a signed-out fetch with no valid cards change nothing either.
    const Case cases[] = {{"error503", true}, {"vedlikehold", true}, {"blank", true},   {"truncated", true},
                          {"truncated", false}, {"empty", false},    {"badcard", false}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.loggedIn)
            TokenStore::storeToken(QStringLiteral("kort-test-token"));
        else
            TokenStore::deleteToken();
        const sessiontest::Reply reply = fetchDeck(QString::fromLatin1(c.mode));
        ASSERT_TRUE(reply.data);
        Observed invalidated(Notification::TOKEN_INVALIDATED);
        Observed userUpdated(Notification::USER_UPDATED);
        const std::string log = cardstest::logOf([&] {
            factory->hentKortstokkCompletionHandler(fetchBegunNow(), reply.data, reply.response, reply.error);
        });
        ASSERT_TRUE(mainQueueDone());
        EXPECT_EQ(invalidated.count(), 0);
        EXPECT_EQ(userUpdated.count(), 0);
        EXPECT_TRUE(handedOver.isEmpty());
        EXPECT_EQ(TokenStore::getToken().has_value(), c.loggedIn);
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "no deck file written";
        EXPECT_NE(log.find("🔴"), std::string::npos) << "no error logged";
    }
}

TEST_F(CardStoreRoads, ADeckThatContradictsTheStateLogsOutAndIsNotStored)
{
    CardList handedOver;
    factory->setHandover([&handedOver](CardList cards) { handedOver = cards; });
    const QByteArray kept = "<config><!-- som før --></config>";
    for (const char *name : {Constants::INNLOGGET_KORTSTOKK, Constants::IKKE_INNLOGGET_KORTSTOKK})
        ASSERT_FALSE(files->createOrUpdateFile(QString::fromLatin1(name), kept));
    StoredPreferences().storeUserModel(UserModel(QStringLiteral("tidligere"), QStringLiteral("3")));

    struct Case {
        const char *what;
        bool loggedIn;
        const char *deck;
    };
    const Case cases[] = {
        {"signed in, the anonymous deck (the web session is gone)", true, "ikke-innlogget"},
        {"signed out, a customer's deck", false, "innlogget"},
    };
    for (const Case &c : cases) {
        if (c.loggedIn)
            TokenStore::storeToken(QStringLiteral("kort-test-token"));
        const sessiontest::Reply reply = fetchDeck(QString::fromLatin1(c.deck));
        Observed invalidated(Notification::TOKEN_INVALIDATED);
        Observed logout(Notification::LOGOUT_EVENT);
        factory->hentKortstokkCompletionHandler(fetchBegunNow(), reply.data, reply.response, reply.error);
        EXPECT_EQ(invalidated.count(), 1) << c.what;
        EXPECT_EQ(logout.count(), 1) << c.what << ": the user manager ends the session at once";
        EXPECT_FALSE(TokenStore::getToken()) << c.what;
        ASSERT_TRUE(mainQueueDone());
        EXPECT_TRUE(handedOver.isEmpty()) << c.what << ": its cards handed over (" << systemNames(handedOver).join(' ').toStdString()
                                          << "); the logout shows the signed-out deck";
        EXPECT_EQ(contents(Constants::INNLOGGET_KORTSTOKK), kept) << c.what << ": stored under neither deck file";
        EXPECT_EQ(contents(Constants::IKKE_INNLOGGET_KORTSTOKK), kept) << c.what;
        // The logout forgets the stored customer, and the deck's (a customer's in the second case)
        // is not stored after it.
        EXPECT_TRUE(StoredPreferences().getUserModel().partref().isEmpty()) << c.what;
    }
}

TEST_F(CardStoreRoads, ASignedInDeckAnsweredAfterLogoutStoresNothingOfTheCustomer)
{
    TokenStore::storeToken(QStringLiteral("kort-test-token"));
    Backend::shared().signInOnTheWeb();
    ASSERT_TRUE(Backend::shared().holdAnswers(deckPath));
    Observed logout(Notification::LOGOUT_EVENT);
    CardStore store(factory);
    ASSERT_TRUE(decksArrived(1)) << "the signed-in fetch";

    // "Logg ut": the device's registration removed, the token deleted, the back end's logout page.
    UserManager::sharedInstance().unregisterDevice();
    ASSERT_TRUE(logout.waitFor());
    ASSERT_TRUE(decksArrived(2)) << "the logout's signed-out fetch";
    ASSERT_FALSE(QFile::exists(file(Constants::INNLOGGET_KORTSTOKK)));

    // The signed-in deck answers late, then the signed-out one.
    ASSERT_TRUE(testsupport::SandboxProcess::letOneAnswerGo(Backend::shared().baseUrl(), deckPath));
    ASSERT_TRUE(decksAnswered(1));
    ASSERT_TRUE(testsupport::SandboxProcess::letOneAnswerGo(Backend::shared().baseUrl(), deckPath));
    ASSERT_TRUE(fetchesEnded(2));
    EXPECT_EQ(systemNames(store.cards()), signedOutDeck);
    EXPECT_FALSE(QFile::exists(file(Constants::INNLOGGET_KORTSTOKK))) << "the customer's deck stored again";
    EXPECT_TRUE(StoredPreferences().getUserModel().partref().isEmpty()) << "the customer's number stored again";
    EXPECT_TRUE(UserManager::sharedInstance().getUser()->partref().isEmpty());
    // The back end's logout page goes as the session ends, and is not waited for there.
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
}

TEST_F(CardStoreRoads, ACustomerQueuedBeforeASignOutIsNotHandedOverAfterIt)
{
    TokenStore::storeToken(QStringLiteral("kort-test-token"));
    const sessiontest::Reply reply = fetchDeck(QStringLiteral("innlogget"));
    Observed userUpdated(Notification::USER_UPDATED);
    // Handled while signed in: the deck is stored and its customer queued for the main thread, where
    // the sign-out comes first.
    factory->hentKortstokkCompletionHandler(fetchBegunNow(), reply.data, reply.response, reply.error);
    ASSERT_TRUE(QFile::exists(file(Constants::INNLOGGET_KORTSTOKK)));
    TokenStore::deleteToken();
    ASSERT_TRUE(mainQueueDone());
    EXPECT_EQ(userUpdated.count(), 0);
    EXPECT_TRUE(UserManager::sharedInstance().getUser()->partref().isEmpty());
}

// A signed-in start whose ping fails (an error status, an answer cut off): the deck fetched without
// a renewed web session is the signed-out one, which neither ends the session nor takes the place
// of the customer's deck from its file. The ping goes again by itself, and once one succeeds the
// customer's deck is fetched.
TEST_F(CardStoreRoads, AFailedPingKeepsTheSignedInDeckAndIsTriedAgainUntilOneSucceeds)
{
    const sessiontest::Reply customersDeck = fetchDeck(QStringLiteral("innlogget"));
    ASSERT_TRUE(customersDeck.data);
    setDeck("reset=1");
    for (const char *fault : {"500", "truncated"}) {
        SCOPED_TRACE(fault);
        Backend::shared().startClean();
        QTemporaryDir folder;
        const auto folderFiles = std::make_shared<CardConfigurationFileHandler>(folder.path(), platform::Bundle::main());
        ASSERT_FALSE(folderFiles->createOrUpdateFile(QString::fromLatin1(Constants::INNLOGGET_KORTSTOKK), *customersDeck.data));
        factory = CardStoreFactory::create(folderFiles);
        // A signed-in start: the customer restored, the token stored, no web session yet.
        const UserModel customer(QStringLiteral("1000234567"), QStringLiteral("1;3"));
        StoredPreferences().storeUserModel(customer);
        UserManager::sharedInstance().setUser(std::make_shared<const UserModel>(customer));
        TokenStore::storeToken(QStringLiteral("kort-test-token"));
        ASSERT_TRUE(Backend::shared().holdAnswers(pingPath));
        ASSERT_TRUE(Backend::shared().holdAnswers(deckPath));
        ASSERT_TRUE(breakNext(pingPath, QString::fromLatin1(fault)));
        Observed invalidated(Notification::TOKEN_INVALIDATED);
        Observed newCards(Notification::NEW_CARD_CONFIG_AVAILABLE);
        Observed userUpdated(Notification::USER_UPDATED);
        CardStore store(factory);
        EXPECT_EQ(systemNames(store.cards()), signedInDeck) << "the customer's deck from its file";
        ASSERT_TRUE(QTest::qWaitFor([] { return requestsTo(pingPath, false) == 1; }, 20000));
        ASSERT_TRUE(testsupport::SandboxProcess::letOneAnswerGo(Backend::shared().baseUrl(), pingPath));
        // The deck is asked for without a web session; one that the next ping finds begins meanwhile.
        ASSERT_TRUE(decksArrived(1));
        Backend::shared().signInOnTheWeb();
        ASSERT_TRUE(testsupport::SandboxProcess::letOneAnswerGo(Backend::shared().baseUrl(), deckPath));

        // The signed-out deck has come and been handled before the ping goes again.
        ASSERT_TRUE(QTest::qWaitFor([] { return requestsTo(pingPath, false) == 2; }, 20000)) << "the ping is not tried again";
        EXPECT_EQ(requestsTo(deckPath, true), 1);
        EXPECT_EQ(newCards.count(), 0);
        EXPECT_EQ(systemNames(store.cards()), signedInDeck) << "the signed-out deck took the screen";
        EXPECT_EQ(invalidated.count(), 0);
        EXPECT_EQ(userUpdated.count(), 0);
        EXPECT_TRUE(TokenStore::getToken());
        EXPECT_EQ(StoredPreferences().getUserModel().partref(), customer.partref());
        EXPECT_EQ(UserManager::sharedInstance().getUser()->partref(), customer.partref());

        // This ping succeeds: the customer's deck, and his customer handed over.
        ASSERT_TRUE(Backend::shared().letAnswersGo(pingPath));
        ASSERT_TRUE(Backend::shared().letAnswersGo(deckPath));
        ASSERT_TRUE(userUpdated.waitFor());
        ASSERT_TRUE(fetchesEnded(2));
        EXPECT_EQ(requestsTo(deckPath, true), 2);
        EXPECT_EQ(systemNames(store.cards()), signedInDeck);
        EXPECT_EQ(UserManager::sharedInstance().getUser()->partref(), customer.partref());
        EXPECT_EQ(invalidated.count(), 0);
    }
}

// The ping renews the web session only with its own answer: the JSON object {"status": "ok"}.
// Whatever else answers it (a gateway's maintenance page with 200, an empty or cut-off body, an error
// status) renewed nothing, and the deck fetched after it may not end the session.
TEST_F(CardStoreRoads, OnlyThePingsOwnAnswerRenewsTheSession)
{
    TokenStore::storeToken(QStringLiteral("kort-test-token"));
    Backend::shared().signInOnTheWeb();
    struct Case {
        const char *what;
        std::function<void()> setUp;
        bool renewed;
    };
    const Case cases[] = {
        {"the ping's own answer", [] {}, true},
        {"a maintenance page with 200", [] { Backend::shared().set(QStringLiteral("ping=vedlikehold")); }, false},
        {"a JSON answer of another shape with 200", [] { ASSERT_TRUE(breakNext(pingPath, "object")); }, false},
        {"an empty body with 200", [] { ASSERT_TRUE(breakNext(pingPath, "empty")); }, false},
        {"a cut-off body", [] { ASSERT_TRUE(breakNext(pingPath, "truncated")); }, false},
        {"an error status", [] { ASSERT_TRUE(breakNext(pingPath, "500")); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        platform::UrlRequest ping{QUrl(Constants::URLs::PING())};
        RequestBuilder::addHeadersForRequest(ping);
        const sessiontest::Reply reply = sessiontest::send(ping);
        EXPECT_EQ(CardStoreFactory::pingRenewed(reply.data, reply.response, reply.error), c.renewed);
        Backend::shared().set(QStringLiteral("ping=ok"));
    }
}

// A signed-in start behind a gateway that answers every ping with its maintenance page and status
// 200: the deck fetched without a renewed web session is the signed-out one, which logs nobody
// out. The customer's cards stay, the ping goes again, and once the gateway lets it through the
// customer's deck comes.
TEST_F(CardStoreRoads, AMaintenancePageForThePingLogsNobodyOutAndThePingGoesAgain)
{
    const sessiontest::Reply customersDeck = fetchDeck(QStringLiteral("innlogget"));
    ASSERT_TRUE(customersDeck.data);
    setDeck("reset=1");
    ASSERT_FALSE(files->createOrUpdateFile(QString::fromLatin1(Constants::INNLOGGET_KORTSTOKK), *customersDeck.data));
    signedInStart();
    Backend::shared().set(QStringLiteral("ping=vedlikehold"));
    recordRetryWaits();
    Observed invalidated(Notification::TOKEN_INVALIDATED);
    Observed logout(Notification::LOGOUT_EVENT);
    Observed userUpdated(Notification::USER_UPDATED);
    auto store = std::make_unique<CardStore>(factory);

    // Three pings, each answered by the maintenance page, each followed by the signed-out deck.
    ASSERT_TRUE(QTest::qWaitFor([] { return requestsTo(pingPath, true) >= 3 && requestsTo(deckPath, true) >= 3; }, 20000))
        << "the ping is not tried again";
    EXPECT_EQ(invalidated.count(), 0) << "the maintenance page logged the customer out";
    EXPECT_EQ(logout.count(), 0);
    EXPECT_TRUE(TokenStore::getToken());
    EXPECT_EQ(systemNames(store->cards()), signedInDeck);
    EXPECT_FALSE(store->awaitsSignedInDeck());
    EXPECT_TRUE(QFile::exists(file(Constants::INNLOGGET_KORTSTOKK)));
    EXPECT_EQ(StoredPreferences().getUserModel().partref(), QStringLiteral("1000234567"));

    // The gateway lets the ping through: the customer's deck, and no more pings.
    Backend::shared().set(QStringLiteral("ping=ok"));
    ASSERT_TRUE(userUpdated.waitFor());
    EXPECT_EQ(UserManager::sharedInstance().getUser()->partref(), QStringLiteral("1000234567"));
    endFetches(store);
    EXPECT_EQ(invalidated.count(), 0);
    EXPECT_TRUE(TokenStore::getToken());
}

// A token the back end no longer knows: the login service answers the ping, which is the back end's
// word that the session has ended, and the signed-out deck fetched after it ends it.
TEST_F(CardStoreRoads, APingTheLoginServiceAnswersLetsTheDeckEndTheSession)
{
    TokenStore::storeToken(QStringLiteral("et-token-ingen-kjenner"));
    Observed logout(Notification::LOGOUT_EVENT);
    auto store = std::make_unique<CardStore>(factory);
    ASSERT_TRUE(logout.waitFor());
    EXPECT_FALSE(TokenStore::getToken());
    EXPECT_TRUE(QTest::qWaitFor([&] { return systemNames(store->cards()) == signedOutDeck; }, 20000));
    endFetches(store);
}

// A signed-in customer whose deck does not come (an error status, a maintenance page with 200, an
// empty or cut-off body, behind a ping that succeeds; or a ping that fails), after a sign-in or at
// a signed-in start with no deck file: the store never shows the signed-out deck. It awaits his
// deck (an empty list: the carousel's stand-in), fetches again after a back-off, and takes the
// customer's deck once the back end gives it.
TEST_F(CardStoreRoads, ASignedInCustomerWhoseDeckFailsIsShownNoSignedOutDeckAndGetsHisOnceItComes)
{
    struct Case {
        const char *what;
        bool atStart; // else a sign-in on a signed-out store
        const char *deck; // the deck's failing mode, or none
        const char *pingFault; // every ping's fault, or none
    };
    const Case cases[] = {
        {"a sign-in, the deck answered 503", false, "error503", nullptr},
        {"a sign-in, the deck's maintenance page with 200", false, "vedlikehold", nullptr},
        {"a sign-in, an empty deck", false, "blank", nullptr},
        {"a sign-in, a cut-off deck", false, "truncated", nullptr},
        {"a signed-in start, the deck answered 503", true, "error503", nullptr},
        {"a signed-in start, every ping failing", true, nullptr, "500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Backend::shared().startClean();
        setDeck("reset=1");
        UserManager::sharedInstance().setUser(UserModel::anonymousUser());
        StoredPreferences().storeUserModel(*UserModel::anonymousUser());
        QTemporaryDir folder;
        factory = CardStoreFactory::create(std::make_shared<CardConfigurationFileHandler>(folder.path(), platform::Bundle::main()));
        retryWaits.clear();
        recordRetryWaits();
        Observed invalidated(Notification::TOKEN_INVALIDATED);
        Observed newCards(Notification::NEW_CARD_CONFIG_AVAILABLE);
        std::unique_ptr<CardStore> store;
        if (c.atStart) {
            signedInStart();
            if (c.deck)
                setDeck(QStringLiteral("deck=") + c.deck);
            if (c.pingFault) {
                ASSERT_TRUE(breakAll(pingPath, c.pingFault));
            }
            store = std::make_unique<CardStore>(factory);
        } else {
            store = std::make_unique<CardStore>(factory);
            ASSERT_TRUE(decksAnswered(1));
            ASSERT_TRUE(fetchesEnded(2));
            ASSERT_EQ(systemNames(store->cards()), signedOutDeck);
            if (c.deck)
                setDeck(QStringLiteral("deck=") + c.deck);
            if (c.pingFault) {
                ASSERT_TRUE(breakAll(pingPath, c.pingFault));
            }
            // The sign-in: the token stored, the web session the BankID login made, "tokencreated".
            TokenStore::storeToken(QStringLiteral("kort-test-token"));
            Backend::shared().signInOnTheWeb();
            platform::NotificationCenter::defaultCenter().post(Notification::TOKEN_CREATED);
        }
        const int decksBefore = requestsTo(deckPath, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return store->awaitsSignedInDeck(); }, 10000)) << "the signed-in stand-in is not asked for";
        EXPECT_TRUE(store->cards().isEmpty()) << systemNames(store->cards()).join(' ').toStdString();
        // Tried again, twice, while the failure lasts; the signed-out deck never comes back.
        const bool triedAgain = QTest::qWaitFor([&] { return retryWaits.size() >= 2; }, 20000);
        EXPECT_TRUE(triedAgain) << "not fetched again after a failure";
        EXPECT_TRUE(store->awaitsSignedInDeck());
        EXPECT_TRUE(store->cards().isEmpty());
        EXPECT_GE(requestsTo(deckPath, false), decksBefore + 1);

        // The back end heals: the customer's deck.
        healPingAndDeck();
        EXPECT_TRUE(QTest::qWaitFor([&] { return systemNames(store->cards()) == signedInDeck; }, 20000))
            << systemNames(store->cards()).join(' ').toStdString();
        EXPECT_FALSE(store->awaitsSignedInDeck());
        EXPECT_EQ(invalidated.count(), 0);
        EXPECT_TRUE(TokenStore::getToken());
        endFetches(store);
        TokenStore::deleteToken();
    }
}

// The waits before a signed-in fetch goes again start at 2 s and double at each failure, up to a
// minute.
TEST_F(CardStoreRoads, TheWaitsBeforeAFailedFetchGoesAgainDoubleUpToAMinute)
{
    TokenStore::storeToken(QStringLiteral("kort-test-token"));
    Backend::shared().signInOnTheWeb();
    ASSERT_TRUE(breakAll(pingPath, "500"));
    recordRetryWaits();
    auto store = std::make_unique<CardStore>(factory);
    ASSERT_TRUE(QTest::qWaitFor([&] { return retryWaits.size() >= 8; }, 30000)) << retryWaits.size() << " waits";
    const std::vector<double> growing(retryWaits.begin(), retryWaits.begin() + 8);
    EXPECT_EQ(growing, (std::vector<double>{2, 4, 8, 16, 32, 60, 60, 60}));

    endFetches(store);
}

TEST_F(CardStoreRoads, ANewListIsAnnouncedOnlyWhenItDiffers)
{
    Observed userUpdated(Notification::USER_UPDATED);
    CardStore store(factory);
    ASSERT_TRUE(userUpdated.waitFor());
    QCoreApplication::processEvents();

    Observed newCards(Notification::NEW_CARD_CONFIG_AVAILABLE);
    CardList same;
    for (const CardPtr &c : store.cards())
        same.append(std::make_shared<const Card>(*c));
    store.setCards(same);
    EXPECT_EQ(newCards.count(), 0);
    CardList reordered = same;
    reordered.swapItemsAt(1, 2);
    store.setCards(reordered);
    EXPECT_EQ(newCards.count(), 1);
    EXPECT_EQ(store.cards().at(1)->systemName(), "reisekort");

    reordered.append(cardstest::card("reisekort", {}, QUrl("https://www.solvarkin.test/andre")));
    store.setCards(reordered);
    EXPECT_EQ(store.getCardWithSystemName("reisekort"), reordered.at(1)) << "the earlier of two";
}

TEST(CardDeckAddress, PlatformAndVersion)
{
    EXPECT_EQ(CardStoreFactory::kortstokkAddress().toString(),
              Constants::URLs::KORTSTOKK() + "?platform=iOS&appVersion=" + platform::Bundle::main().infoString("CFBundleShortVersionString").value());
    EXPECT_EQ(CardStoreFactory::kortstokkAddress(platform::Bundle(QStringLiteral("IngenBundle"))).toString(),
              Constants::URLs::KORTSTOKK() + "?platform=iOS");
}

TEST_F(CardStoreRoads, AStoreThatGoesWhileItsCardsAreQueuedIsNotHandedThemAndTheCustomerStillIs)
{
    auto store = std::make_unique<CardStore>(factory);
    store->setCards({}); // any deck handed over now differs, and would be announced
    const sessiontest::Reply reply = sessiontest::send(platform::UrlRequest(CardStoreFactory::kortstokkAddress()));
    ASSERT_TRUE(reply.data);

    Observed newCards(Notification::NEW_CARD_CONFIG_AVAILABLE);
    Observed userUpdated(Notification::USER_UPDATED);
    factory->hentKortstokkCompletionHandler(fetchBegunNow(), reply.data, reply.response, reply.error);
    store.reset(); // the hand-over above is still queued
    ASSERT_TRUE(userUpdated.waitFor());
    QCoreApplication::processEvents();
    EXPECT_EQ(newCards.count(), 0);
}

} // namespace cardstoretest
