#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace svk {

// Every store that holds something of a customer, and what a sign-out does to each: the one list
// the end of a session runs, whether the customer tapped "Logg ut" or the back end ended the
// session (a forced logout). A store added to the app is added here, or nothing clears it.
//
// The session's own stores (user defaults, cookies, the URL cache) are cleared by the list itself.
// A store that lives above the session (the response cache, the deck file, the pages' storage,
// the claims store) has its clearing installed by its owner, as a question for the customer is
// installed: the session cannot name them. The keychain's items are not cleared here: the sign-out
// deletes them as it begins (DeviceRegistrations::signOutBegins, TokenStore), before its first
// request, and the list runs once they are gone.
//
// The list runs on "logoutevent", in the user manager's handler of it (UserManager::userDidLogout),
// on the thread that posts it: after "Logg ut", the thread on which the sign-out deleted the token
// (the device removal's answer), at once and whatever the back end's logout page answers later
// (WebSessionEnd); the main thread when an activation or the launch ends a session left without its
// token; the thread of the answer that ended the session otherwise. An action does its own store's work and returns; one that touches screens
// or pages posts itself to the main queue. None waits for another thread, a keychain or the
// network, and the list holds no lock while they run.
class CustomerDataStores {
public:
    enum class Store { Keychain, UserDefaults, Cookies, UrlCache, ResponseCache, DeckFile, PageStorage, ClaimsStore };

    struct Entry {
        Store store;
        const char *name;
        // What a sign-out does to it, in a few words (the log names it when nothing clears it).
        const char *atSignOut;
    };
    // In the order the sign-out clears them.
    static const std::vector<Entry> &list();

    using Action = std::function<void()>;
    // Kept installed while the owner holds it; letting it go takes the action back (an owner that
    // goes first, a test's store). A store may have several owners: each one's action runs.
    using Installation = std::shared_ptr<void>;
    [[nodiscard]] static Installation install(Store store, Action action);

    // Clears every store in the list's order, on the calling thread. A store above the session
    // whose owner has installed nothing is named in the log, each time.
    //
    // The clearing is noted in the user defaults ("customerDataClearingOwed", on disk durably)
    // before the first store is touched, and the note goes once every store's clearing is done: a
    // process cut off in between (a kill, a power loss) leaves the next start to run the list again
    // (LaunchSequence), whatever the stored customer, which goes first, says by then.
    static void clearAtSignOut();

    // A store whose clearing goes on after its action has returned (the response cache's erase of
    // its log, tried again while another reader holds it) holds the note until its work has ended:
    // it sets the hold true then, and lets go of it. The note goes once no list runs and no hold is
    // left; one let go without its work ended (the process ends first) leaves it to the next start.
    using Hold = std::shared_ptr<std::atomic_bool>;
    [[nodiscard]] static Hold holdClearing();
};

} // namespace svk
