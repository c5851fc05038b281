#include "app/host/FrameworkHostDelegate.h"

#include "app/host/NetworkActivityIndicator.h"
#include "app/session/DeviceRegistrations.h"
#include "app/session/SignInGeneration.h"
#include "app/session/TokenStore.h"
#include "app/shell/Constants.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/ui/UrlOpener.h>


namespace svk {

std::optional<ck::InsuranceListLeftBarButtonType> FrameworkHostDelegate::insuranceListLeftBarButtonType()
{
    return ck::InsuranceListLeftBarButtonType::DismissButton;
}

QUrl FrameworkHostDelegate::networkingBaseURL() const
{
    const QUrl url(Constants::BASE_URL(), QUrl::StrictMode);
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() ? url : QUrl();
}

ck::HTTPHeaders FrameworkHostDelegate::networkingAuthenticationHTTPHeaders() const
{
    // Every header goes out, also with an empty value. The values are secrets: never logged.
    ck::HTTPHeaders headers;
    headers.insert(QString::fromLatin1(Constants::HEADER::APPLIKASJON), QString::fromLatin1(APPLIKASJON));
    headers.insert(QString::fromLatin1(Constants::HEADER::X_KLIENT_NAVN),
                   QString::fromLatin1(Constants::HEADER::APP_FOR_PRIVAT_IOS));
    const std::optional<QString> token = TokenStore::getToken();
    headers.insert(QString::fromLatin1(Constants::HEADER::TOKEN), token.value_or(QString()));
    headers.insert(QString::fromLatin1(Constants::HEADER::X_REQUESTED_BY),
                   CsrfTokenStore::getCsrfToken().value_or(QString()));
    headers.insert(QString::fromLatin1(Constants::HEADER::DEVID), DeviceRegistrations::deviceOfSession(token));
    return headers;
}

ck::SessionMark FrameworkHostDelegate::sessionMark() const
{
    // The count alone: the token is not needed to tell sign-ins apart, and reading it would ask the
    // keychain at every framework request.
    return SignInGeneration::generation();
}

bool FrameworkHostDelegate::isPresentSession(ck::SessionMark mark) const
{
    // Only the generation tells sign-ins apart; a change moves it before any of it is carried out.
    return SignInGeneration::isCurrent(SignInState{mark, false});
}

void FrameworkHostDelegate::didUpdateCSRFToken(const QString &token)
{
    // The same item the app's own CSRF fetch writes: the framework's next requests carry whichever
    // token came last.
    CsrfTokenStore::storeCsrfToken(token);
}

void FrameworkHostDelegate::open(const QUrl &url)
{
    // Addresses come from the back end: only what the app's allow-list accepts is opened. The
    // app-settings address opens the app's own settings page (AppSettingsWindow).
    if (platform::UrlOpener::canOpenUrl(url))
        platform::UrlOpener::openUrl(url);
}

bool FrameworkHostDelegate::canOpen(const QUrl &url)
{
    return platform::UrlOpener::canOpenUrl(url);
}

void FrameworkHostDelegate::networkActivityIndicatorVisible(bool visible)
{
    // The framework calls from the main thread; the indicator is the process's, so work posted from
    // elsewhere needs no context.
    const auto show = [visible] { NetworkActivityIndicator::shared().setVisible(visible); };
    if (platform::MainQueue::isCurrent())
        show();
    else
        platform::MainQueue::async(show);
}

ck::ClaimKitEnvironment FrameworkHostDelegate::environment() const
{
    return ck::ClaimKitEnvironment::Production;
}

} // namespace svk
