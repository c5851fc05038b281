#pragma once

#include <platform/net/HttpResponse.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace svk {

// The device registrations the back end may still hold after a sign-out that could not remove them,
// a sign-in whose registration is under way, or whose session token the keychain did not keep
// (noted in the user defaults with each one's device), and the order of their removal at a start
// against a sign-in in the same process.
//
// A sign-in notes its device owed before its registration request goes out, and the token the
// keychain keeps settles it; a sign-out notes it as it begins, with the session's items' deletion.
// Each note is durable before its request goes, so a process that ends at any instant (a kill, a
// quit while the back end has not answered, a power loss) leaves a next start that is signed out
// the removal of every registration the back end may hold.
//
// An owed removal goes out only while it is still owed, the customer is signed out and no sign-in
// has begun; a sign-in that begins while one is on its way waits for its answer. It is settled by a
// 2xx or 404 answer, or by a registration of the same device whose token the keychain keeps; any
// other answer, or none, is a failure, and after maximumFailures of them the removal is given up.
// Each registration's removal gets every try: the note made before it starts with no failures.
//
// A removal the app sent and never heard the answer to (none came in time, the app ended first) may
// still be carried out by the back end, however late: every removal request is noted before it goes
// and until its answer is heard, and no registration goes under a device such a removal names again.
// It goes under an identifier made for it, which the session then goes by (and the keychain keeps
// as the device, as any registered device).
//
// Any thread.
class OwedDeviceRemovals {
public:
    static constexpr int maximumFailures = 5;

    // Devices owed a removal.
    static QStringList devices();
    static bool isOwed(const QString &device);
    // Notes a removal owed (the failures so far stay), durably on disk when this returns.
    static void owe(const QString &device);
    // A sign-in's registration is about to go out, for the device the session goes by: the device
    // it goes under, owed a removal with no failures yet, durably on disk when this returns. That is
    // `device`, unless a removal of it has gone unanswered: then an identifier made for this
    // registration.
    static QString oweRegistration(const QString &device);
    // A removal of `device` goes out now (noted durably before it goes), or its answer has come
    // (any HTTP answer: the back end has decided it). A removal without an answer stays noted.
    static void removalSent(const QString &device);
    static void removalHeard(const QString &device);
    // A sign-out begins: the removal of `device` (when the process knows the session's device)
    // noted owed, in one durable write of the user defaults with the session's items' deletion
    // (KnownSessionItems::signOutBegins()), so that a next start is signed in with nothing of the
    // sign-out noted, or signed out with the removal owed.
    static void signOutBegins(const std::optional<QString> &device);
    static void settle(const QString &device);
    // A removal of `device` the back end did not confirm: one failure more.
    static void failed(const QString &device);
    // Whether the answer to a removal settles it: the registration is gone (2xx), or was never there
    // (404).
    static bool settles(const std::optional<platform::HttpResponse> &response);

    // A sign-in's registration: runs `registration` now, or once the owed removal on its way has
    // its answer. Until the ticket goes, no owed removal begins.
    static std::shared_ptr<void> beginRegistration(std::function<void()> registration);
    // True, and the removal counts as on its way (noted sent, as removalSent()), when it may be sent
    // now: still owed, signed out, and no sign-in begun. removalEnded() follows a true.
    static bool beginRemoval(const QString &device);
    static void removalEnded();
};

} // namespace svk
