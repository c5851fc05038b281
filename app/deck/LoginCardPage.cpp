#include "app/deck/LoginCardPage.h"

namespace svk {

const QString LoginCardPage::SCRIPT_NAME = QStringLiteral("loginCardPage");

QString LoginCardPage::script()
{
    // The app's world has a window of its own: the page can neither read nor change what is kept
    // here. The Navigation API reports a navigation with the address as the page wrote it; the
    // engine lower-cases only the scheme. Links of frames are dropped by the web view unseen.
    return QStringLiteral(R"js(
(function () {
    var followed = [];
    window.takeFollowedLinks = function () { return followed.splice(0); };
    if (window.navigation) {
        navigation.addEventListener('navigate', function (event) {
            if (/^inapp:/i.test(event.destination.url))
                followed.push(event.destination.url);
        });
    }
    addEventListener('wheel', function (event) {
        if (event.ctrlKey)
            event.preventDefault();
    }, { passive: false, capture: true });
    new MutationObserver(function (changes, observer) {
        if (!document.documentElement)
            return;
        document.documentElement.style.setProperty('overflow', 'hidden', 'important');
        observer.disconnect();
    }).observe(document, { childList: true });
})();
)js");
}

QString LoginCardPage::takeFollowedLinksScript()
{
    return QStringLiteral("typeof takeFollowedLinks === 'function' ? takeFollowedLinks() : []");
}

QStringList LoginCardPage::followedLinks(const QVariant &result)
{
    QStringList links;
    if (result.typeId() != QMetaType::QVariantList)
        return links;
    for (const QVariant &link : result.toList()) {
        if (link.typeId() == QMetaType::QString)
            links.append(link.toString());
    }
    return links;
}

} // namespace svk
