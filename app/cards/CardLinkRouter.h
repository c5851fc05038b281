#pragma once

#include "app/cards/Card.h"
#include "app/cards/CardLinkActions.h"

#include <QUrl>

namespace svk {

// The detail screen's decision for every address its web view is about to load: the app's link
// schemes ("browser", "browser-external", "svk-open", "svk-open-app") are handled by the app and
// never loaded, everything else loads. A link is acted on only when the page that follows it is a
// page of the web host (https, the web host's name): a page of another host that a card led to
// cannot open the claims framework, other cards or outside apps. Main thread.
class CardLinkRouter {
public:
    enum class Route { Load, BrowserLink, CardLink, AppLink, Refused };

    // What becomes of `request`, followed from the page at `pageUrl` (empty: no page yet).
    static Route route(const QUrl &request, const QUrl &pageUrl);
    // Acts on the request as route() says; true when the web view is to load it.
    static bool shouldLoadRequest(const QUrl &request, const QUrl &pageUrl, const CardList &cards, CardLinkActions &actions);

    static bool isWebHostPage(const QUrl &pageUrl);
    static bool isAppLinkScheme(const QString &scheme);

    static void handleBrowserUrl(const QUrl &link, CardLinkActions &actions);
    static void handleNativeAppUrl(const QUrl &link, CardLinkActions &actions);
    static void openCardWithUrl(const QUrl &link, const CardList &cards, CardLinkActions &actions);
};

} // namespace svk
