#pragma once

#include "app/cards/Card.h"

#include <QUrl>

namespace svk {

// What the card links ask of the screens; the card detail screen implements it. Called on the main
// thread, from the web view's decision on a navigation.
class CardLinkActions {
public:
    virtual ~CardLinkActions() = default;

    // Pushes the in-app browser for the address, animated.
    virtual void pushInternalBrowser(const QUrl &url) = 0;
    // The system's can-open test and URL opening (only http and https addresses reach them from
    // browser links; the bank app's address and its store page from the bank-app link).
    virtual bool canOpenUrl(const QUrl &url) = 0;
    virtual void openUrl(const QUrl &url) = 0;
    // Scrolls the carousel to the card's position (row `row`, no animation) and pushes a detail
    // screen for `card`, animated; nothing when the first screen of the stack is not the carousel.
    virtual void openCard(qsizetype row, const CardPtr &card) = 0;
    // Presents the claims framework's insurance list over the detail screen.
    virtual void presentInsuranceList(bool animated) = 0;
};

} // namespace svk
