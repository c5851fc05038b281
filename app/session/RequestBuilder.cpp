/*
 * Fills in a request's headers in place, gated by its address: the app's identity first, then the
 * device and token of the session, from a single read of the token.
 */
#include "app/session/RequestBuilder.h"

#include "app/session/DeviceRegistrations.h"
#include "app/session/TokenStore.h"
#include "app/shell/Constants.h"
#include "app/shell/Logging.h"
#include "app/shell/UrlCategorizer.h"

#include <platform/bundle/Bundle.h>

namespace svk {

namespace {
namespace Header = Constants::HEADER;

bool isPrivateArea(const QString &address)
{
    return UrlCategorizer::isLoginUrl(address) || UrlCategorizer::isPrivateAreaUrl(address);
}

// Presence alone counts: a header already set to an empty value stays empty.
void addIfMissing(platform::UrlRequest &request, const char *name, const QString &value)
{
    const QString header = QString::fromLatin1(name);
    if (!request.allHttpHeaderFields.contains(header))
        request.setValue(value, header);
}
} // namespace

platform::UrlRequest &RequestBuilder::addHeadersForRequest(platform::UrlRequest &request)
{
    // Both checks come before the token is read, so it is never added for an address outside the
    // private area.
    if (request.url.isEmpty() || !isPrivateArea(request.url.toString(QUrl::FullyEncoded)))
        return request;

    addIfMissing(request, Header::APPLIKASJON, QString::fromLatin1(Header::INTERNETT));
    addIfMissing(request, Header::X_KLIENT_NAVN, QString::fromLatin1(Header::APP_FOR_PRIVAT_IOS));
    if (const std::optional<QString> version = platform::Bundle::main().infoString(QStringLiteral("CFBundleVersion")))
        addIfMissing(request, Header::X_KLIENT_VERSJON, *version);

    if (const std::optional<QString> token = TokenStore::getToken()) {
        // Checked by hand rather than through addIfMissing(), so the device is looked up only when
        // the request has none.
        if (!request.allHttpHeaderFields.contains(QString::fromLatin1(Header::DEVID)))
            request.setValue(DeviceRegistrations::deviceOfSession(token), QString::fromLatin1(Header::DEVID));
        addIfMissing(request, Header::TOKEN, *token);
    } else {
        // Not a failure: the request keeps the identity headers added above.
        logInfo(QStringLiteral("There are no tokens"), "addHeadersForRequest");
    }
    return request;
}

} // namespace svk
