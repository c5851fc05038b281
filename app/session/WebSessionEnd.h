#pragma once

#include <platform/net/HttpResponse.h>
#include <platform/net/NetError.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace platform {
class SecretStore;
}

namespace svk {

// The end of a web session at the back end (its logout page, "pkmslogout"), owed from the moment a
// sign-out has deleted the session's token until the back end answers it with 200. The device's part
// of the sign-out never waits for it: the user manager ends that at once, whatever the page answers.
//
// What the page needs to know which session to end is the session's cookies. They are read from
// the jar (not removed: the sign-out's removal still goes with them) as the customer's sign-out
// begins (SignOut), so that a later customer's web login cannot take their place, or, for a session
// that ended outside the process, as it ends, before the list empties the jar; each request carries them
// itself on a URL session of this class's own: it takes no cookie of the jar (a later customer's
// session) and stores none that its answer sets (one that deletes the session cookie would take the
// later customer's), and neither the URL cache nor the response cache sees it. The cookies are a
// secret: they are kept in the keychain only, in an item of their own under a service of their own
// (the session items' clear at a later sign-out does not reach it), and deleted once the page has
// answered; the user defaults note only that an end is owed (StoredPreferences::webSessionEndOwed).
// A sign-out that finds no cookie of the web host's but the app's own has no session to end: its
// page goes once and nothing is owed.
//
// An end that is not answered (no answer, any status but 200) goes again after a back-off, the
// first doubled at each try up to the longest, in this process, and at every later start
// (resumeOwed), until answered. Any thread.
class WebSessionEnd {
public:
    using Answer = std::function<void(std::optional<QByteArray> data, std::optional<platform::HttpResponse> response,
                                      std::optional<platform::NetError> error)>;

    static constexpr qint64 firstRetryMs = 2 * 1000;
    static constexpr qint64 longestRetryMs = 5 * 60 * 1000;

    // take() takes the web session's cookies from the jar as a sign-out begins (before its list
    // empties the jar) and owes their end; once it has deleted the session's token, send() sends the logout
    // page, its request under way when it returns (the keychain's write follows on a global queue). `firstAnswer` hears that first request's outcome, on another
    // thread. A sign-out whose session's end is already under way (the same cookies) sends nothing
    // more and hears nothing.
    struct Taken {
        QString cookies; // the Cookie header; empty: no web session to end
        bool claimed = false;
    };
    static Taken take();
    static void send(const Taken &taken, Answer firstAnswer);
    // A start: the ends that an earlier process owed go (their cookies read from the keychain on a
    // global queue; a keychain that cannot hand them out just now leaves them to a later start).
    static void resumeOwed();

    // The keychain item's store (tests read it).
    static platform::SecretStore &keychain();
    // Tests: the ends whose request is under way or timed to go again, and whose keychain write has
    // not been made yet.
    static int underWay();
    struct Backoff {
        qint64 firstMs;
        qint64 longestMs;
    };
    // Tests: another back-off than the one above (none: the app's own).
    static void setBackoffForTesting(std::optional<Backoff> backoff);
    // Tests: forgets what this process knows of owed ends and drops what it has timed, as a new
    // process starts; the keychain and the user defaults keep what they hold.
    static void forgetForTesting();
};

} // namespace svk
