/*
 * Maps storage policies to raw numbers and back; a number outside 0 to 2 gives none, not an enum
 * value without a name.
 */
#include "platform/net/CachedUrlResponse.h"

namespace platform {

int rawValue(UrlCacheStoragePolicy policy)
{
    return static_cast<int>(policy);
}

std::optional<UrlCacheStoragePolicy> urlCacheStoragePolicyFromRawValue(int value)
{
    switch (value) {
    case 0:
        return UrlCacheStoragePolicy::Allowed;
    case 1:
        return UrlCacheStoragePolicy::AllowedInMemoryOnly;
    case 2:
        return UrlCacheStoragePolicy::NotAllowed;
    default:
        return std::nullopt;
    }
}

} // namespace platform
