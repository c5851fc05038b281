/*
 * Builds a request from three values; other fields keep their in-class defaults, such as GET.
 */
#include "platform/net/UrlRequest.h"

namespace platform {

UrlRequest::UrlRequest(QUrl url, double timeoutInterval, UrlRequestCachePolicy cachePolicy)
    : url(std::move(url))
    , timeoutInterval(timeoutInterval)
    , cachePolicy(cachePolicy)
{
}

} // namespace platform
