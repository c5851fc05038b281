#pragma once

#include <platform/net/UrlRequest.h>

#include <QString>

namespace svk {

// The three requests with which the app obtains and gives back its session token. They carry the
// app's identification headers but never "token" or "devid".
class TokenRequests {
public:
    // GET base URL + "ip-web/kunde/csrf-token".
    static platform::UrlRequest csrfTokenRequest();
    // POST base URL + "ip-web/kunde/devicer/<device id>/<device name>", with the CSRF token; the
    // device is the current one unless given.
    static platform::UrlRequest registerDeviceRequest(const QString &csrfToken);
    static platform::UrlRequest registerDeviceRequest(const QString &csrfToken, const QString &device);
    // DELETE base URL + "ip-web/kunde/devicer/<device id>/", with the CSRF token; the device is the
    // current one unless given.
    static platform::UrlRequest deleteDeviceRequest(const QString &csrfToken);
    static platform::UrlRequest deleteDeviceRequest(const QString &csrfToken, const QString &device);

    // Percent-encodes one path segment: letters, digits and ! $ & ' ( ) * + , - . : = @ _ ~ stay;
    // every other byte of the UTF-8 form becomes %XX, "/" included, so that a device name or
    // identifier stays one segment whatever it holds.
    static QString encodePathSegment(const QString &segment);
};

} // namespace svk
