/*
 * Builds the HTTP requests of the device registration flows and leaves sending them to the caller.
 * A flow begins with the CSRF token request; the token parsed from its reply must then be handed
 * to the register or delete request, which carries it in a header. Nothing is kept between calls.
 */
#include "app/session/TokenRequests.h"

#include "app/session/CurrentDevice.h"
#include "app/shell/Constants.h"
#include "app/shell/Logging.h"

#include <platform/bundle/Bundle.h>

#include <QUrl>

namespace svk {

namespace {
namespace Header = Constants::HEADER;

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

void addClientHeaders(platform::UrlRequest &request)
{
    request.setValue(latin(Header::INTERNETT), latin(Header::APPLIKASJON));
    request.setValue(latin(Header::APP_FOR_PRIVAT_IOS), latin(Header::X_KLIENT_NAVN));
    // Without a bundle version the request goes without this header rather than with an empty one.
    if (const std::optional<QString> version = platform::Bundle::main().infoString(QStringLiteral("CFBundleVersion")))
        request.setValue(*version, latin(Header::X_KLIENT_VERSJON));
}

// `rest` must arrive percent-encoded: strict parsing turns a malformed address into an invalid
// QUrl instead of repairing it.
QUrl devicesUrl(const QString &rest)
{
    return QUrl(Constants::URLs::DEVICES() + rest, QUrl::StrictMode);
}
} // namespace

// Keeps a value within one path segment: "/", "?", "#" and "%" are escaped, while the listed
// characters stay as they are. "Ann's iPad/2" becomes "Ann's%20iPad%2F2". The result is pure
// ASCII, so the Latin-1 conversion loses nothing.
QString TokenRequests::encodePathSegment(const QString &segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, QByteArrayLiteral("!$&'()*+,:=@")));
}

platform::UrlRequest TokenRequests::csrfTokenRequest()
{
    platform::UrlRequest request{QUrl(Constants::URLs::CSRF_TOKEN())};
    request.httpMethod = QStringLiteral("GET");
    request.setValue(QStringLiteral("application/xml"), QStringLiteral("Content-Type"));
    addClientHeaders(request);
    return request;
}

platform::UrlRequest TokenRequests::registerDeviceRequest(const QString &csrfToken)
{
    return registerDeviceRequest(csrfToken, CurrentDevice::getCurrentDeviceUUID());
}

// The caller chooses the device, so the request can name the same one that TokenController noted
// before sending.
platform::UrlRequest TokenRequests::registerDeviceRequest(const QString &csrfToken, const QString &deviceId)
{
    const QString device = encodePathSegment(deviceId);
    const QString name = encodePathSegment(CurrentDevice::getCurrentDeviceName());
    platform::UrlRequest request(devicesUrl(device + QLatin1Char('/') + name));
    request.httpMethod = QStringLiteral("POST");
    request.setValue(csrfToken, latin(Header::X_REQUESTED_BY));
    addClientHeaders(request);
    return request;
}

platform::UrlRequest TokenRequests::deleteDeviceRequest(const QString &csrfToken)
{
    return deleteDeviceRequest(csrfToken, CurrentDevice::getCurrentDeviceUUID());
}

platform::UrlRequest TokenRequests::deleteDeviceRequest(const QString &csrfToken, const QString &device)
{
    // Only the identifier and a closing slash: unlike registration, removal does not send the
    // device name.
    platform::UrlRequest request(devicesUrl(encodePathSegment(device) + QLatin1Char('/')));
    request.httpMethod = QStringLiteral("DELETE");
    request.setValue(csrfToken, latin(Header::X_REQUESTED_BY));
    addClientHeaders(request);
    // The address holds the device identifier, which stays out of the log.
    logInfo(Constants::URLs::DEVICES() + QStringLiteral("<devid>/"), "deleteDeviceRequest");
    return request;
}

} // namespace svk
