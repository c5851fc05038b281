#pragma once

#include <QMap>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace ck {

using HTTPHeaders = QMap<QString, QString>;

// The host's name for one of its sessions (a sign-in, or the time signed out between two): what the
// authentication headers belong to.
using SessionMark = quint64;

enum class ClaimKitEnvironment { Test, Production };

// The left bar button of the insurance list.
enum class InsuranceListLeftBarButtonType { DismissButton, LogoutButton };

// What the framework asks of its host app. networkingBaseURL, networkingAuthenticationHTTPHeaders,
// sessionMark, isPresentSession and isDemo are called from any thread; the other requirements on
// the main thread.
class ClaimKitFrameworkDelegate {
public:
    virtual ~ClaimKitFrameworkDelegate() = default;

    virtual std::optional<InsuranceListLeftBarButtonType> insuranceListLeftBarButtonType() { return std::nullopt; }
    virtual void handleLogout() {}
    virtual void insuranceListWasDismissed() {}
    // The back end's base address; an empty or invalid URL counts as none.
    virtual QUrl networkingBaseURL() const = 0;
    virtual HTTPHeaders networkingAuthenticationHTTPHeaders() const = 0;
    // The session whose headers networkingAuthenticationHTTPHeaders() gives, asked just before
    // them, so that a change of session between the two leaves the mark already past; and whether
    // a mark is still the present session's. The answer to a request sent with the headers carries
    // that session's customer: the framework keeps it (its store) and shows it only while the mark
    // is the present one. The defaults: one session for the whole process.
    virtual SessionMark sessionMark() const { return 0; }
    virtual bool isPresentSession(SessionMark) const { return true; }
    virtual void didUpdateCSRFToken(const QString &token) = 0;
    virtual void open(const QUrl &url) = 0;
    virtual bool canOpen(const QUrl &url) = 0;
    virtual void networkActivityIndicatorVisible(bool visible) = 0;
    virtual bool isDemo() { return false; }
    virtual ClaimKitEnvironment environment() const = 0;
};

// The process-wide host delegate: absent until the framework is first entered. Reads and writes are
// safe from any thread; every use reads it anew.
std::shared_ptr<ClaimKitFrameworkDelegate> frameworkDelegate();
void setFrameworkDelegate(std::shared_ptr<ClaimKitFrameworkDelegate> delegate);

// Demo mode is in force when no delegate is set or the delegate says so.
bool isDemoMode();

// The delegate's base URL when a delegate is set and its URL is valid.
std::optional<QUrl> delegateBaseURL();
// The delegate's authentication headers, or none without a delegate.
HTTPHeaders delegateAuthenticationHeaders();

// The delegate's mark of its present session, to be taken before its authentication headers; none
// without a delegate.
std::optional<SessionMark> delegateSessionMark();
// Whether what was asked under `mark` may still be kept or shown: true without a mark (a request
// without the host's headers), else only while a delegate is set and calls it its present session.
bool isPresentSession(const std::optional<SessionMark> &mark);
// Keeps what an answer asked under `mark` brings only within that session: `keep` runs while it is
// the present one. True when it ran and the session is still the present one once it returned;
// false, and whatever of the answer has reached a store, kept or on its way, is the caller's to
// take back (the host's clean-up of the session may have come first). Not run under a lock.
bool keepWithinSession(const std::optional<SessionMark> &mark, const std::function<void()> &keep);

} // namespace ck
