#pragma once

#include <QString>
#include <QUrl>

namespace svk {

// A followed browser link ("browser:..." or "browser-external:...") and the http(s) address it
// stands for.
class SvkUrl {
public:
    explicit SvkUrl(const QUrl &url);

    const QUrl &rawUrl() const { return m_rawUrl; }
    const QUrl &builtUrl() const { return m_builtUrl; }

    // Drops "<scheme>:" and then "//" from the link's text; what is left is the address when it
    // begins with "https://" or "http://" (exactly), else "https://" is put in front of it.
    static QString buildUrl(const QString &text, const QString &scheme);
    // A "browser" link to a page of the web host.
    bool shouldOpenInInternalBrowser() const;

private:
    QUrl m_rawUrl;
    QUrl m_builtUrl;
};

} // namespace svk
