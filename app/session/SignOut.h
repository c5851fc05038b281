#pragma once

#include "app/session/WebSessionEnd.h"

#include <platform/net/HttpCookie.h>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace svk {

// The customer's sign-out ("Logg ut") as one thing under way: it begins once (UserManager::
// unregisterDevice) and ends once, right after its "logoutevent" (UserManager::onTokenDeleted).
// From its first step the session's token reads as none, so no reader may take that for a session
// that vanished or was never there: whoever would begin or end a session asks underWay() instead
// (a second "Logg ut", the login card's logout link, the window's activation, a session the back
// end ended meanwhile).
//
// It keeps what it began with, so that its end touches nothing of a sign-in begun after it: the
// device its removal names, the jar's cookies for the web host (its own requests carry them, not
// the jar's of a later moment) and the web session's cookies that its logout page ends
// (WebSessionEnd::take(), read without removing them from the jar). A sign-in that begins while it
// is under way waits until it has ended (afterSignOut()), and the sign-out's clean-up then empties
// the jar of the cookies it began with only (cookiesToDelete()): the web login of the sign-in that
// waits has put its own there.
//
// Any thread.
class SignOut {
public:
    struct Begun {
        std::optional<QString> device;    // the session's device (DeviceRegistrations::knownDeviceOfSession())
        QList<platform::HttpCookie> jar;  // the jar's cookies as it began
        QString cookies;                  // their Cookie header for the web host's requests
        WebSessionEnd::Taken webSession;  // what its logout page ends
    };

    // Begins the sign-out; false, and nothing begun, while one is under way. It writes nothing:
    // the sign-out's first write is its durable notes (DeviceRegistrations::signOutBegins()).
    static bool begin();
    // The web session's cookies the sign-out's logout page ends (WebSessionEnd::take(), which notes
    // their end owed): taken once its notes are on disk.
    static void takeWebSession();
    static bool underWay();
    // What the sign-out under way began with; none when none is.
    static std::optional<Begun> current();
    // The sign-out under way has ended (its "logoutevent" has been heard): the sign-ins that
    // waited for it go, on the calling thread. Nothing when none is under way.
    static void end();
    // Runs `signIn` now when no sign-out is under way, else once it has ended.
    static void afterSignOut(std::function<void()> signIn);
    // The cookies the sign-out's clean-up deletes: every one (none returned), unless a sign-in waits
    // for its end; then only those it began with, as they were.
    static std::optional<QList<platform::HttpCookie>> cookiesToDelete();
};

} // namespace svk
