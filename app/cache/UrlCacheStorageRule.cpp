#include "app/cache/UrlCacheStorageRule.h"

#include "app/cache/CachedResponseBuilder.h"
#include "app/session/RequestClassification.h"
#include "app/shell/Constants.h"

namespace svk {

namespace {

bool isCustomerAnswer(const QUrl &url)
{
    return !url.isEmpty() && url.host().compare(Constants::WEB_HOST(), Qt::CaseInsensitive) == 0
        && CachedResponseBuilder::isKundedata(url);
}

// The session's own fields (RequestBuilder adds them) and credentials a caller gives itself. Not
// the Cookie field: the web bridge sends the jar's cookies (the platform's settings among them) with
// every page, public ones too; a page the web session makes the customer's is the web host's.
bool carriesTheSession(const platform::UrlRequest &request)
{
    const platform::HttpHeaders &headers = request.allHttpHeaderFields;
    return headers.contains(QString::fromLatin1(Constants::HEADER::TOKEN))
        || headers.contains(QString::fromLatin1(Constants::HEADER::DEVID)) || headers.contains(QStringLiteral("Authorization"));
}

} // namespace

platform::UrlCacheStoragePolicy UrlCacheStorageRule::policyFor(const platform::UrlRequest &request,
                                                                const platform::HttpResponse &response)
{
    if (RequestClassification::isCsrfTokenAddress(request.url) || RequestClassification::isCsrfTokenAddress(response.url))
        return platform::UrlCacheStoragePolicy::NotAllowed;
    if (carriesTheSession(request) || isCustomerAnswer(request.url) || isCustomerAnswer(response.url))
        return platform::UrlCacheStoragePolicy::AllowedInMemoryOnly;
    return platform::UrlCacheStoragePolicy::Allowed;
}

} // namespace svk
