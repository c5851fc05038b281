#pragma once

#include "app/cards/Card.h"
#include "app/cards/CardStoreFactory.h"
#include "app/session/CustomerDataStores.h"

#include <platform/notifications/NotificationCenter.h>

#include <memory>
#include <vector>

namespace svk {

// The one holder of the current card list. Made on first use (the carousel or a deep link, on the
// main thread): it starts with the stored deck of the signed-in state and at once asks its factory
// for a fresh deck; it asks again on "tokencreated" (then first showing the signed-in deck it has,
// or none, so that no sign-in is offered to a signed-in customer whatever the fetch answers) and on
// "logoutevent" (then first showing the signed-out deck it has, so that no signed-in card stays on
// screen whatever the fetch answers). An empty list while signed in is "signed in, no cards yet"
// (awaitsSignedInDeck): the factory goes on fetching until the customer's deck comes. Until a fetch
// of that sign-in has failed his cards are on their way; once one has (the factory has timed its
// retry: signedInDeckFetchFailed) they cannot be had now; each sign-in starts on their way again.
// The sign-out deletes the stored signed-in deck through the store's entry in CustomerDataStores.
// A list handed over replaces the current one only when it differs, and then
// "NEW_CARD_CONFIG_AVAILABLE" is posted; so it is when a failed fetch changes what the stand-in
// says. `cards` belongs to the main thread; the notification handlers may run on any thread and
// only start work.
class CardStore {
public:
    static CardStore &sharedInstance();

    // A store over its own factory; runs the creation steps (tests make their own).
    explicit CardStore(std::shared_ptr<CardStoreFactory> factory = CardStoreFactory::create());
    ~CardStore();
    CardStore(const CardStore &) = delete;
    CardStore &operator=(const CardStore &) = delete;

    const CardList &cards() const { return m_cards; }
    // Replaces the list when it differs (an empty one: the signed-in customer's deck is not at hand).
    void setCards(const CardList &cards);
    // The factory's word that a fetch of `signIn` has failed (main thread).
    void signedInFetchFailed(const SignInState &signIn);
    // Whether a signed-in customer has no deck to show: none on disk and none fetched yet. The
    // carousel shows its stand-in then (a screen of its own, never the signed-out deck).
    bool awaitsSignedInDeck() const { return m_awaitsSignedInDeck; }
    // Whether a fetch of the present sign-in has failed and is tried again, since the store began
    // to await his deck (at the start, or as the sign-in handed over its empty list): the stand-in
    // then says his cards cannot be fetched now, else that they are being fetched. Main thread.
    bool signedInDeckFetchFailed() const { return m_signedInDeckFetchFailed; }
    // The first card of that system name, in list order.
    CardPtr getCardWithSystemName(const QString &systemName) const;

    void addNotificationObservers();
    void fetchCardsFromService();

    CardStoreFactory &cardStoreFactory() { return *m_cardStoreFactory; }

private:
    CardList m_cards;
    bool m_awaitsSignedInDeck = false;
    bool m_signedInDeckFetchFailed = false;
    std::shared_ptr<CardStoreFactory> m_cardStoreFactory;
    std::vector<platform::NotificationCenter::Token> m_observers;
    CustomerDataStores::Installation m_deckFileClearing;
};

} // namespace svk
