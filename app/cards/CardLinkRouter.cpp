/*
 * Sorts an address the web view is about to load into one of five routes and carries the route out
 * through CardLinkActions. shouldLoadRequest() takes the verdict of route() and passes an app link
 * to the one handler for its kind. Its false answer keeps the address from the web view even when
 * the handler found nothing to do. Nothing is kept between calls.
 */
#include "app/cards/CardLinkRouter.h"

#include "app/cards/CardUrlSchemeHandler.h"
#include "app/cards/LinkText.h"
#include "app/cards/SvkUrl.h"
#include "app/shell/Constants.h"
#include "app/shell/ErrorCodes.h"
#include "app/shell/Logging.h"
#include "app/tracking/Tracking.h"

namespace svk {

// The whole host name has to match, so a subdomain of the web host does not count. An empty
// address is not valid, so a link with no page behind it is refused.
bool CardLinkRouter::isWebHostPage(const QUrl &pageUrl)
{
    return pageUrl.isValid() && pageUrl.scheme() == QLatin1String("https")
        && pageUrl.host().compare(Constants::WEB_HOST(), Qt::CaseInsensitive) == 0;
}

bool CardLinkRouter::isAppLinkScheme(const QString &scheme)
{
    return scheme == QLatin1String(Constants::BROWSER) || scheme == QLatin1String(Constants::BROWSER_EXTERNAL)
        || scheme == QLatin1String(Constants::SVK_OPEN) || scheme == QLatin1String(Constants::SVK_OPEN_APP);
}

CardLinkRouter::Route CardLinkRouter::route(const QUrl &request, const QUrl &pageUrl)
{
    // The scheme is judged before the page: an https request loads whatever page it comes from,
    // and only the app's own schemes need the web host behind them.
    if (request.isEmpty() || !isAppLinkScheme(request.scheme()))
        return Route::Load;
    if (!isWebHostPage(pageUrl))
        return Route::Refused;
    const QString scheme = request.scheme();
    if (scheme == QLatin1String(Constants::SVK_OPEN))
        return Route::CardLink;
    if (scheme == QLatin1String(Constants::SVK_OPEN_APP))
        return Route::AppLink;
    return Route::BrowserLink;
}

bool CardLinkRouter::shouldLoadRequest(const QUrl &request, const QUrl &pageUrl, const CardList &cards,
                                       CardLinkActions &actions)
{
    switch (route(request, pageUrl)) {
    case Route::Load:
        return true;
    case Route::BrowserLink:
        handleBrowserUrl(request, actions);
        return false;
    case Route::CardLink:
        openCardWithUrl(request, cards, actions);
        return false;
    case Route::AppLink:
        handleNativeAppUrl(request, actions);
        return false;
    case Route::Refused:
        logError(QStringLiteral("Link of the scheme ") + request.scheme() + QStringLiteral(" from a page outside the web host is refused"),
                 "shouldLoadRequest");
        return false;
    }
    return false;
}

void CardLinkRouter::handleBrowserUrl(const QUrl &link, CardLinkActions &actions)
{
    const SvkUrl url(link);
    if (url.shouldOpenInInternalBrowser()) {
        actions.pushInternalBrowser(url.builtUrl());
        return;
    }
    const QUrl &address = url.builtUrl();
    // Only web addresses are handed to the system: a link whose built address is, say, a tel: one
    // is not opened but tracked as an error below, as is one the system cannot open.
    const bool web = address.isValid() && (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"));
    if (web && actions.canOpenUrl(address)) {
        actions.openUrl(address);
        return;
    }
    Tracking::sharedInstance().trackError(QString::fromLatin1(GA_ERROR_CODES::URL1), LinkText::resourceSpecifier(link));
}

void CardLinkRouter::handleNativeAppUrl(const QUrl &link, CardLinkActions &actions)
{
    const QString specifier = LinkText::resourceSpecifier(link);
    if (specifier == QLatin1String(Constants::BANK_APP)) {
        Tracking::sharedInstance().trackMobilBankButtonUsed();
        // Without the bank app its store page is opened instead, with no can-open test of its own.
        if (actions.canOpenUrl(Constants::BANK_APP_URL()))
            actions.openUrl(Constants::BANK_APP_URL());
        else
            actions.openUrl(Constants::BANK_APP_STORE_URL());
    } else if (specifier == QLatin1String(Constants::MELD_SKADE)) {
        logInfo(QStringLiteral("START MELD SKADE"), "handleNativeAppUrl");
        actions.presentInsuranceList(true);
    }
}

// The query is stripped for the lookup only; copyCard() gets the full link. The row found in
// `cards` is also the carousel position passed on, so both must have the same order. A link to an
// unknown card does nothing.
void CardLinkRouter::openCardWithUrl(const QUrl &link, const CardList &cards, CardLinkActions &actions)
{
    const qsizetype row = CardUrlSchemeHandler::indexOfCard(cards, CardUrlSchemeHandler::stripQueryParametersFromUrl(link));
    if (row < 0)
        return;
    actions.openCard(row, CardUrlSchemeHandler::copyCard(cards.at(row), link));
}

} // namespace svk
