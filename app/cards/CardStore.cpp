/*
 * Holds the current cards and two flags that tell a signed-in customer's missing deck from one
 * whose fetch has failed. The constructor connects the factory's callbacks, loads the stored deck,
 * starts observing and then fetches; later decks come back through setCards(), and failures
 * through signedInFetchFailed(). Both post a notification only when something the screens read has
 * changed. The sign-in and sign-out handlers touch the factory alone, so the list and flags change
 * in the callbacks.
 */
#include "app/cards/CardStore.h"

#include "app/cards/CardListComparator.h"
#include "app/session/SignInGeneration.h"
#include "app/session/UserManager.h"
#include "app/shell/Logging.h"
#include "app/shell/NotificationNames.h"

namespace svk {

CardStore &CardStore::sharedInstance()
{
    static CardStore store;
    return store;
}

CardStore::CardStore(std::shared_ptr<CardStoreFactory> factory)
    : m_cardStoreFactory(std::move(factory))
{
    // Taken back in the destructor, on the main thread, where the factory reads it.
    m_cardStoreFactory->setHandover([this](CardList cards) { setCards(cards); });
    // Both callbacks are in place before the first fetch starts, so its result finds a receiver.
    m_cardStoreFactory->setFetchFailed([this](const SignInState &signIn) { signedInFetchFailed(signIn); });
    const bool loggedIn = UserManager::sharedInstance().isLoggedIn();
    m_cards = m_cardStoreFactory->createCardsFromFile(loggedIn);
    // Written directly, not through setCards(): no notification is posted for the starting deck,
    // and an empty deck while signed out does not count as awaiting.
    m_awaitsSignedInDeck = loggedIn && m_cards.isEmpty();
    addNotificationObservers();
    fetchCardsFromService();
}

CardStore::~CardStore()
{
    // The callbacks hold a plain pointer to this store, while requests under way keep the factory
    // alive beyond it; left in place, they would call a destroyed object.
    m_cardStoreFactory->setHandover({});
    m_cardStoreFactory->setFetchFailed({});
    m_deckFileClearing.reset();
    for (const auto &token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void CardStore::addNotificationObservers()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    // The factory outlives a handler that is running while the store goes.
    std::weak_ptr<CardStoreFactory> factory = m_cardStoreFactory;
    m_observers.push_back(center.addObserver(QString::fromLatin1(Notification::TOKEN_CREATED), nullptr,
                                             [factory](const platform::Notification &) {
                                                 if (auto strong = factory.lock()) {
                                                     // Read once, so the stored deck and the fetch belong
                                                     // to the same sign-in. The stored deck is queued
                                                     // first, and the fetched one therefore replaces it,
                                                     // not the other way round.
                                                     const SignInState signIn = SignInGeneration::current();
                                                     strong->handOverSignedInDeckFile(signIn);
                                                     strong->createCardsFromService(signIn);
                                                 }
                                             }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(Notification::LOGOUT_EVENT), nullptr,
                                             [factory](const platform::Notification &) {
                                                 if (auto strong = factory.lock()) {
                                                     strong->handOverSignedOutDeck();
                                                     strong->createCardsFromService(SignInGeneration::current());
                                                 }
                                             }));
    // The signed-in deck's file is the deck file's entry of the sign-out's list.
    m_deckFileClearing = CustomerDataStores::install(CustomerDataStores::Store::DeckFile, [factory] {
        if (auto strong = factory.lock())
            strong->deleteInnloggetKortstokk();
    });
}

void CardStore::fetchCardsFromService()
{
    m_cardStoreFactory->createCardsFromService(SignInGeneration::current());
}

void CardStore::setCards(const CardList &cards)
{
    const bool awaits = cards.isEmpty();
    // An empty list is handed over only as a sign-in has stored its token: none of its fetches has
    // failed yet, whatever an earlier sign-in's did.
    const bool failed = awaits ? false : m_signedInDeckFetchFailed;
    // The flags count as well as the cards. If a fetch has failed while the list is empty and a
    // new sign-in hands over another empty list, the lists are equal, but failed goes from true to
    // false and the screens have to hear of it.
    if (CardListComparator::isEqual(m_cards, cards) && awaits == m_awaitsSignedInDeck && failed == m_signedInDeckFetchFailed)
        return;
    logInfo(QStringLiteral("Received new card configuration from enonic."), "setCards");
    // List and flags are all set before the post, since whoever receives it reads them from here.
    m_cards = cards;
    m_awaitsSignedInDeck = awaits;
    m_signedInDeckFetchFailed = failed;
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::NEW_CARD_CONFIG_AVAILABLE));
}

void CardStore::signedInFetchFailed(const SignInState &signIn)
{
    // A word on an earlier sign-in says nothing of this one's cards.
    if (!signIn.loggedIn || m_signedInDeckFetchFailed || !SignInGeneration::isCurrent(signIn))
        return;
    m_signedInDeckFetchFailed = true;
    if (m_awaitsSignedInDeck)
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::NEW_CARD_CONFIG_AVAILABLE));
}

// Null entries are skipped; the result is null when no card has that name.
CardPtr CardStore::getCardWithSystemName(const QString &systemName) const
{
    for (const CardPtr &card : m_cards) {
        if (card && card->systemName() == systemName)
            return card;
    }
    return nullptr;
}

} // namespace svk
