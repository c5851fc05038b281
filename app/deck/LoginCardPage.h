#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace svk {

// What the app adds to the login card's page, in a script of its own beside the page's:
// - the page stays as it is laid out: it does not scroll, and Ctrl with the wheel (or a pinch on
//   a touchpad) does not zoom it;
// - the "inapp" addresses the page follows are kept as the page wrote them. The engine hands a
//   navigation over with its host in small letters, while the app acts on the host as written.
class LoginCardPage {
public:
    static const QString SCRIPT_NAME;
    // Put into the page's app world before the first load (WebView::addAppScript).
    static QString script();
    // Run in the page's app world (WebView::evaluateAppScript): hands over the addresses
    // followed since the last time, as written and in order, and forgets them.
    static QString takeFollowedLinksScript();
    // The result of takeFollowedLinksScript as a list (empty for anything else).
    static QStringList followedLinks(const QVariant &result);
};

} // namespace svk
