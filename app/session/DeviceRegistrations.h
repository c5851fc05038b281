#pragma once

#include <platform/net/HttpResponse.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace svk {

// The registrations of this installation's devices at the back end, and the one rule by which each
// lives exactly as long as the sign-in it was made for: whatever answer comes, however late, and
// whenever the app ends (a quit, a kill, a power loss).
//
// Which answer settles a request. A registration (its answer is the session token) and a removal go
// to the devices' address under a device identifier. Only the back end's own decision settles one
// (isDecided()): a 2xx, or a 4xx of the devices' route but 408 and 429. No answer, a gateway's 5xx,
// a 408 or a 429 leave it *in doubt*: the back end may still carry it out, however late, and the
// request counts so for requestsInDoubtForMs from when it went. A removal says that the registration
// is gone (removes()) with a 2xx or a 404, unless a registration of the device was in doubt as it
// went: that one may land after it.
//
// Which device a registration goes under (registrationGoes()): the one the session goes by (the
// keychain's "devid", else the installation's identity), unless a request of it is in doubt (a late
// removal would take the new registration, a late registration would replace its token); then the
// installation's identity, unless a request of it is in doubt; then a device owed a removal with
// none in doubt (the registration replaces the one owed); then an identifier made for it. So the
// installation's identity comes back once no request of it can still be carried out, and the devices
// noted stay as few as the requests still in doubt.
//
// How long a note lasts (the user defaults, each written durably before the request it is for):
// - owed: the back end may hold a registration of the device that no session of the app's goes by.
//   Noted before a registration request goes, and as a sign-out (or a session the back end ended)
//   begins; settled when the keychain keeps the registration's token, or by a removal that says the
//   registration is gone. Only the back end's refusal of a removal counts toward giving it up
//   (maximumFailures of them); one left in doubt never does, however many starts it takes.
// - in doubt: each request, from before it goes until its decision comes, or requestsInDoubtForMs.
//
// The order of every step's writes: what is about to happen is noted first, the note is settled
// last, so that a kill at any instant leaves a note that a later start can finish. A registration's
// device is written as the keychain's "devid" before its token (the token's write waits for it), so
// that no instant holds the token without the device it was registered under.
//
// When an owed removal goes: at the first moment the back end can take it, signed in or not (a
// start, the end of a sign-in, a session that ended), for every owed device but the present
// session's, while no sign-in is under way; a sign-in that begins while one is on its way waits for
// its answer. One the back end has not decided (no answer, a 5xx, a 408 or a 429, or no CSRF token
// to send it with), the sign-out's own among them, goes again in the same process after a back-off
// (removalRetry()), until the back end decides it; so does one whose registration is in doubt, until
// the back end can no longer carry that registration out.
//
// Any thread.
class DeviceRegistrations {
public:
    // Refusals of an owed removal by the back end after which it is given up.
    static constexpr int maximumFailures = 5;
    // The back-off of a removal sent again in the process (the back end did not decide it, or a
    // registration of its device is in doubt): doubled from the first at each try, never longer than
    // the longest, so that a registration that lands late, or one whose removal met an outage, is
    // gone within a minute of the back end's being able to take it, while the app runs.
    static constexpr qint64 firstRetryMs = 2 * 1000;
    static constexpr qint64 longestRetryMs = 30 * 1000;
    // Longer than any gateway's time limit, and the app's own for a request (two minutes).
    static constexpr qint64 requestsInDoubtForMs = 10 * 60 * 1000;

    // A request to the devices' address, noted as it goes.
    struct Request {
        QString device;
        QString note; // its entry among the requests in doubt
        // A registration: the device was owed a removal before it (an earlier registration of it may
        // be there, which a refused registration leaves). A removal: a registration of the device was
        // in doubt as it went (so its 2xx or 404 cannot say that the registration is gone).
        bool earlier = false;
    };

    // Whether `response` is the back end's own decision on a request to the devices' address.
    static bool isDecided(const std::optional<platform::HttpResponse> &response);
    // Whether a removal's `response` says that the registration is gone (or was never there).
    static bool removes(const std::optional<platform::HttpResponse> &response);

    // The devices owed a removal.
    static QStringList owedDevices();
    static bool isOwed(const QString &device);
    // Whether a request that names `device` may still be carried out.
    static bool isInDoubt(const QString &device);

    // The device the session of `token` goes by: the one its registration named, for as long as
    // `token` is the token this process stored for it, whatever the keychain names meanwhile; for any
    // other session, or none, CurrentDevice::getCurrentDeviceUUID(). The "devid" header of the app's
    // and the framework's requests and the sign-out's removal name it.
    static QString deviceOfSession(const std::optional<QString> &token);
    // The device deviceOfSession() last named, without asking the keychain. None before the process
    // has named one.
    static std::optional<QString> knownDeviceOfSession();

    // A sign-in: runs `registration` now, or once the owed removals on their way have their answers.
    // Until the ticket goes, no owed removal begins.
    static std::shared_ptr<void> beginRegistration(std::function<void()> registration);
    // The registration request is about to go, for the session of `token` if there is one: the
    // device it goes under (above), owed a removal (with no failures yet) and its request in doubt,
    // durably on disk when this returns.
    static Request registrationGoes(const std::optional<QString> &token);
    // Its answer came (none: no answer).
    static void registrationAnswered(const Request &registration, const std::optional<platform::HttpResponse> &response);
    // Its answer held `token`: the session goes by its device from here on; the token is stored after
    // the device is, and once the keychain keeps it the device is no longer owed a removal. False
    // when the write was not made at all, since a later change of the sign-in (a sign-out) began
    // first: the registration stays owed, and no session began.
    static bool sessionBegins(const Request &registration, const QString &token);

    // A session ends (the customer's sign-out, or one the back end ended), before anything else of
    // it: the removal of the device its requests went by owed, in one durable write of the user
    // defaults with the session's items' deletion (KnownSessionItems::signOutBegins()), so that a next
    // start is signed in with nothing of the end noted, or signed out with the removal owed.
    static void signOutBegins();
    // The removal of the ended session's device is about to go: owed and in doubt, durably.
    static Request removalGoes(const QString &device);
    // It could not go (no CSRF token): owed, for a later start.
    static void owe(const QString &device);
    // The ended session's removal had its answer (none: no answer).
    static void removalAnswered(const Request &removal, const std::optional<platform::HttpResponse> &response);

    // The devices owed a removal that may go now: owed, none of it on its way, no sign-in under way,
    // and not the present session's device (none while the process cannot tell which that is: the
    // keychain cannot be read). Reads the keychain.
    static QStringList removableDevices();
    // An owed removal: noted, and counted as on its way, when it may still go now (as above).
    // owedRemovalAnswered() follows one given.
    static std::optional<Request> beginRemoval(const QString &device);
    // Its answer (none: no answer). Settled when it says the registration is gone, unless a
    // registration of the device was in doubt as it went; a refusal counts a failure; any other
    // answer, or none, leaves it owed as it was.
    static void owedRemovalAnswered(const Request &removal, const std::optional<platform::HttpResponse> &response);
    // A removal of `device` (owed, or the sign-out's) ended without settling it: the time until it
    // goes again in this process, while it is still owed and no try is timed already, when the back
    // end did not decide it (`decided` false: no answer, one that leaves it in doubt, or none sent
    // for want of a CSRF token), or a registration of the device is in doubt, or was as the removal
    // went (`earlier`); none when it waits for the next moment (a refusal: counted, and sent again
    // at the next start or sign-in). retryDue() follows one given.
    static std::optional<qint64> removalRetry(const QString &device, bool earlier = false, bool decided = false);
    static void retryDue(const QString &device);
    // Tests: another back-off than the one above, or none (nothing is sent again in the process).
    struct Backoff {
        qint64 firstMs;
        qint64 longestMs;
    };
    static void setRetryForTesting(std::optional<Backoff> backoff);
};

} // namespace svk
