#pragma once

#include <QUrl>

#include <functional>

namespace platform {

// Opens addresses outside the app through the desktop (QDesktopServices), for an allow-list of
// schemes only: "tel" and "sms" with a phone number, "mailto", "https", and maps addresses
// ("maps:" with q/daddr/ll, which the desktop gets as a "geo:" address). Anything else, an
// address without host, or a phone number with other characters than digits, spaces, "+", "-",
// "(", ")" is refused. The app-settings address ("app-settings:") is the app's own: it opens the
// settings page the app installed, the stand-in for the phone's settings page of the app, and is
// refused while none is installed. Main thread only.
class UrlOpener {
public:
    static QUrl appSettingsUrl() { return QUrl(QStringLiteral("app-settings:")); }
    // What opens the app's settings page; an empty function removes it.
    static void setAppSettingsOpener(std::function<void()> opener);

    // An address from its text. Phone addresses are written "tel://" + number, which QUrl cannot
    // hold ("+" is no host character, and "tel://22334455" reads as an IPv4 host): "tel://" and
    // "sms://" become "tel:" and "sms:". Anything else is QUrl's reading of the text.
    static QUrl url(const QString &text);

    static bool canOpenUrl(const QUrl &url);
    // Hands the address to the desktop; `completion` gets whether it was handed on, on the next
    // turn of the event loop.
    static void openUrl(const QUrl &url, std::function<void(bool)> completion = {});
    // The address the desktop is given for `url` (a maps address becomes "geo:"), or an empty
    // URL when it is refused or stays in the app (the app-settings address).
    static QUrl desktopUrl(const QUrl &url);
};

} // namespace platform
