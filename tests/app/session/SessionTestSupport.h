#pragma once

#include <platform/net/HttpResponse.h>
#include <platform/net/NetError.h>
#include <platform/net/UrlRequest.h>

#include <QJsonArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace sessiontest {

// One sandbox for the test executable, reached at the web host's real address (the URL-loading
// system maps it with the development overrides and trusts the sandbox CA).
class Backend {
public:
    static Backend &shared();

    QString baseUrl() const; // "https://127.0.0.1:PORT"
    // A clean start for a test: the routes' modes reset, the request log, the app's keychain items
    // and the cookie jar emptied.
    void startClean() const;
    // Sets the session routes' failure modes: "reset=1", "csrf=novalue|html|empty",
    // "register=json|status201|error500|empty|badutf8|slow", "logout=error500",
    // "remove=error500|error403|notfound|slow|late504|statusNNN" (late504: a gateway's 504 at once, the device
    // removed 3 s later; statusNNN: that status at once, nothing removed).
    void set(const QString &query) const;
    QJsonArray requests() const;
    // Also the requests that have arrived and are still being answered.
    QJsonArray arrivedRequests() const;
    // The devices the back end holds a registration of.
    QStringList registeredDevices() const;
    // Every device removal the back end has had since the clean start, in order:
    // {"device", "withSession"} (whether it came with a web session of the sign-in that registered
    // the device).
    QJsonArray deviceRemovals() const;
    void clearRequests() const;
    // Holds the answers to requests to `path` until let go (SandboxProcess::holdAnswers).
    bool holdAnswers(const QString &path) const;
    bool letAnswersGo(const QString &path) const;
    // Requests whose path is `path` (in the order they came).
    QJsonArray requestsTo(const QString &path) const;
    // A web session cookie from the simulated BankID login, put into the app's cookie jar.
    void signInOnTheWeb() const;

private:
    Backend();
    struct Private;
    std::shared_ptr<Private> d;
};

// Records the names of notifications as they are posted (from any thread).
class NotificationRecorder {
public:
    explicit NotificationRecorder(const QStringList &names);
    ~NotificationRecorder();
    QStringList names() const;
    int count(const QString &name) const;
    // Pumps the main loop until `name` was posted `times` times, or the time-out passed.
    bool waitFor(const QString &name, int times = 1, int timeoutMs = 15000) const;

private:
    struct Private;
    std::shared_ptr<Private> d;
};

struct Reply {
    std::optional<QByteArray> data;
    std::optional<platform::HttpResponse> response;
    std::optional<platform::NetError> error;
};
// Sends through the shared URL session (and so through a registered interceptor) and waits for the
// answer, pumping the main loop.
Reply send(const platform::UrlRequest &request);

// Whether the sandbox's analytics collector received an event whose text contains `text` (pumps the
// main loop while it waits).
bool trackedEventContains(const QString &text, int timeoutMs = 10000);

// Waits (pumping the main loop) until the owed device removals the app began (a session that ended,
// a sign-in's end, a start) have their answers and none is timed to go again; false at the limit.
bool owedRemovalsEnded(int timeoutMs = 30000);

// Waits (pumping the main loop) until what the session goes on with by itself after a test's steps
// has ended: the owed device removals and the web session's end (none timed to go again), the work
// on the global queues (the keychain's part of a sign-out's clearing, which deletes the app's items
// one by one), and every request under way; false at the limit. A test waits for it before it looks
// at what that work leaves, and a fixture before it tears down.
bool settled(int timeoutMs = 30000);

} // namespace sessiontest
