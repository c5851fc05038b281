/*
 * Classifies requests by comparing strings: whole-address tests use the fully encoded URL text,
 * path tests use decoded segments. No function changes any state, so they can be called in any
 * order; the one stored value is a base string built on first use. isLoginSuccessPage() is simply
 * the host test and the path test together.
 */
#include "app/session/RequestClassification.h"

#include "app/shell/Constants.h"

#include <QStringList>

namespace svk::RequestClassification {
namespace {

QString absoluteString(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

// Prefix test on the canonical decomposed forms, as the platform's string comparison does.
bool beginsWith(const QString &text, const QString &prefix)
{
    return text.normalized(QString::NormalizationForm_D).startsWith(prefix.normalized(QString::NormalizationForm_D));
}

// The path's segments without the root, percent-decoded.
QStringList pathSegments(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// "https://" and the exchange-rate service's host, without a closing "/".
const QString &exchangeRateBaseUrl()
{
    // host() drops the path, so an address under another path of that host still matches.
    static const QString base = QStringLiteral("https://") + QUrl(Constants::URLs::EXCHANGE_RATES()).host();
    return base;
}

} // namespace

bool cachable(const QUrl &url, const QString &method)
{
    if (url.isEmpty())
        return false;
    const QString address = absoluteString(url);
    if (!beginsWith(address, Constants::URLs::BASE()) && !beginsWith(address, exchangeRateBaseUrl()))
        return false;
    // Upper-casing first lets "get" count as "GET".
    const QString upper = method.toUpper();
    if (upper != QLatin1String("GET") && upper != QLatin1String("HEAD"))
        return false;
    // An address that passed the host test above can still belong to the login service, so this
    // exclusion has to follow it.
    if (beginsWith(address, Constants::URLs::EAI()))
        return false;
    if (!url.hasQuery())
        return true;
    return !url.query(QUrl::FullyEncoded).contains(QLatin1String("TAM_OP=login_success"));
}

bool urlContainsErrorCode(const QUrl &url)
{
    return !url.isEmpty() && absoluteString(url).contains(QLatin1String("ERROR_CODE=GAT-03"));
}

bool isHttpRequest(const QUrl &url)
{
    return !url.isEmpty() && url.scheme() == QLatin1String("http");
}

bool isRequestToStaticResource(const QUrl &url)
{
    return !url.isEmpty() && pathSegments(url).contains(QLatin1String("_public"));
}

bool isFrontPage(const QUrl &url)
{
    // The whole text must be equal, so the base URL with a query or fragment added is no longer
    // the front page.
    return !url.isEmpty() && absoluteString(url) == Constants::URLs::BASE();
}

bool isTrustedDomain(const QUrl &url)
{
    return !url.isEmpty() && beginsWith(absoluteString(url), Constants::URLs::BASE());
}

bool isUrlEqualToIpWebForsikringer(const QUrl &url)
{
    if (url.isEmpty())
        return false;
    // Empty segments are skipped: "/ip-web//forsikringer/ping" gives "ip-web", "forsikringer",
    // "ping" and matches. The host plays no part here.
    const QStringList segments = pathSegments(url);
    return segments.size() >= 2 && segments.at(0) == QLatin1String("ip-web")
        && segments.at(1) == QLatin1String("forsikringer");
}

bool isLoginSuccessPage(const QUrl &url)
{
    return isTrustedDomain(url) && isUrlEqualToIpWebForsikringer(url);
}

bool isCsrfTokenAddress(const QUrl &url)
{
    // Only the query and fragment are cut off; a closing "/" stays and makes the address differ.
    return !url.isEmpty()
        && absoluteString(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment)) == Constants::URLs::CSRF_TOKEN();
}

} // namespace svk::RequestClassification
