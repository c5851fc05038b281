#pragma once

#include "app/cards/Card.h"

#include <QString>

#include <functional>
#include <optional>

namespace svk {

// What the app's engine asks of its screens at launch and at the end of a session; the window
// installs one on the AppDelegate (main thread only). Every call comes on the main thread.
class LaunchPresenter {
public:
    virtual ~LaunchPresenter() = default;

    // Pops the app's navigation to its first screen (the card carousel).
    virtual void popToRoot(bool animated) = 0;
    // Calls `then` on the main thread once the pages hold nothing of a customer who has left:
    // every clearing of their storage that a sign-out asked for made (at once when none is under way).
    virtual void afterPagesCleared(std::function<void()> then) = 0;
    // The platform's simple alert with one closing button.
    virtual void showAlert(const QString &title, const std::optional<QString> &message, const QString &button) = 0;
    // Pushes a card detail screen for `card`; false when there is no navigation to push onto.
    virtual bool pushCardDetail(const CardPtr &card, bool animated) = 0;
    // Dismisses the claims framework's screens presented over the app (none: `done` at once), then
    // calls `done`, on the main thread (a dismissal already under way may never call it).
    virtual void dismissFrameworkScreens(std::function<void()> done) = 0;
    // The claims framework's database reset (ClaimKit::resetDatabase()): it takes down the
    // framework's screens still up first. Also at a signed-out launch, with or without a store.
    virtual void resetFrameworkDatabase() = 0;
    // Asks the customer once whether the app may use the location while it is in use; `answer`
    // takes the reply on the main thread.
    virtual void askLocationPermission(std::function<void(bool granted)> answer) = 0;
};

} // namespace svk
