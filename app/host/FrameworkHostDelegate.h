#pragma once

#include <ClaimKit/core/ClaimKitFrameworkDelegate.h>

namespace svk {

// The app as the claims framework's host: the back end's base address, the authentication
// headers of every framework request (built anew from the keychain on every read) and the sign-in
// they belong to, the place for a renewed CSRF token, URL opening through the app's allow-list
// (the app-settings address opens the app's settings page), the network activity indicator, and
// the constants (a "Lukk" button on the insurance list, production). Holds no state, so one instance serves for as long as the
// framework keeps it. The framework may ask from any thread; the indicator is always set on the
// main thread.
class FrameworkHostDelegate : public ck::ClaimKitFrameworkDelegate {
public:
    std::optional<ck::InsuranceListLeftBarButtonType> insuranceListLeftBarButtonType() override;
    // The web base address setting; an empty URL (which the framework takes as none) when the
    // setting is no absolute address.
    QUrl networkingBaseURL() const override;
    ck::HTTPHeaders networkingAuthenticationHTTPHeaders() const override;
    // The sign-in the headers belong to is the sign-in state's generation (SignInGeneration), read
    // without the keychain: a framework answer is kept and shown only while no sign-in or sign-out
    // has begun since (nor was being carried out as the mark was taken).
    ck::SessionMark sessionMark() const override;
    bool isPresentSession(ck::SessionMark mark) const override;
    void didUpdateCSRFToken(const QString &token) override;
    void open(const QUrl &url) override;
    bool canOpen(const QUrl &url) override;
    void networkActivityIndicatorVisible(bool visible) override;
    ck::ClaimKitEnvironment environment() const override;

    static constexpr char APPLIKASJON[] = "TARNVIKAPP";
};

} // namespace svk
