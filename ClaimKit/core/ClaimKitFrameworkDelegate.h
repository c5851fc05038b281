#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace ck {

using HTTPHeaders = QMap<QString, QString>;

enum class ClaimKitEnvironment { Test, Production };

// The left bar button of the insurance list.
enum class InsuranceListLeftBarButtonType { DismissButton, LogoutButton };

// What the framework asks of its host app. networkingBaseURL, networkingAuthenticationHTTPHeaders and
// isDemo are called from any thread; the other requirements on the main thread.
class ClaimKitFrameworkDelegate {
public:
    virtual ~ClaimKitFrameworkDelegate() = default;

    virtual std::optional<InsuranceListLeftBarButtonType> insuranceListLeftBarButtonType() { return std::nullopt; }
    virtual void handleLogout() {}
    virtual void insuranceListWasDismissed() {}
    // The back end's base address; an empty or invalid URL counts as none.
    virtual QUrl networkingBaseURL() const = 0;
    virtual HTTPHeaders networkingAuthenticationHTTPHeaders() const = 0;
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

} // namespace ck
