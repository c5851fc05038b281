#pragma once

#include "app/cards/Card.h"
#include "app/launch/LaunchPresenter.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace svk {

class StoredPreferences;

// The app's own links: only "<scheme>://reisekort/<fnr>" is acted on. It opens the deck's travel
// card with the link's first path component handed to its detail page as "fnr"; signed out, the
// link is remembered and opened the first time the carousel comes into view after a sign-in.
// Main thread.
class DeepLink {
public:
    static constexpr char REISEKORT_HOST[] = "reisekort";

    // The link's host as written (letter case kept), none when it has no authority.
    static std::optional<QString> hostOf(const QString &link);
    // The travel card for a link whose host is exactly "reisekort"; none otherwise.
    static CardPtr cardFromURL(const QString &link, const CardList &cards);
    // The travel card for the link, whatever its host: the deck's "reisekort" card titled
    // "Reisekort", priority 200, never open while signed out, its detail address carrying
    // "fnr=<first path component>" (after "&" when the address has a query already).
    static CardPtr reisekortCardFromURL(const QUrl &url, const CardList &cards);

    // The delivery of a link to the app: always answered true. Reports the travel-card event for
    // every link; signed in, pushes the card's detail screen without animation; signed out,
    // remembers the link.
    static bool handleOpenURL(const QString &link, const CardList &cards, bool loggedIn, StoredPreferences &preferences,
                              LaunchPresenter *presenter);
    // The carousel's check each time it comes into view: opens the remembered link's card once a
    // customer is signed in, and then forgets the link. True when a screen was pushed.
    static bool openRememberedLink(const CardList &cards, bool loggedIn, StoredPreferences &preferences,
                                   LaunchPresenter *presenter);
};

} // namespace svk
