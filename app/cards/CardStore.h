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
// (awaitsSignedInDeck): the factory goes on fetching until the customer's deck comes.
// The sign-out deletes the stored signed-in deck through the store's entry in CustomerDataStores.
// A list handed over replaces the current one only when it differs, and then
// "NEW_CARD_CONFIG_AVAILABLE" is posted. `cards` belongs to the main thread; the notification
// handlers may run on any thread and only start work.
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
    // Whether a signed-in customer has no deck to show: none on disk and none fetched yet. The
    // carousel shows its stand-in then (a screen of its own, never the signed-out deck).
    bool awaitsSignedInDeck() const { return m_awaitsSignedInDeck; }
    // The first card of that system name, in list order.
    CardPtr getCardWithSystemName(const QString &systemName) const;

    void addNotificationObservers();
    void fetchCardsFromService();

    CardStoreFactory &cardStoreFactory() { return *m_cardStoreFactory; }

private:
    CardList m_cards;
    bool m_awaitsSignedInDeck = false;
    std::shared_ptr<CardStoreFactory> m_cardStoreFactory;
    std::vector<platform::NotificationCenter::Token> m_observers;
    CustomerDataStores::Installation m_deckFileClearing;
};

} // namespace svk
