/*
 * Builds the cache's queries, each as a store predicate together with its text form and argument.
 * The wildcard query also fills in the pattern field; the equality queries leave it empty, which
 * tells the two kinds apart.
 */
#include "app/cache/CachePredicates.h"

#include "app/cache/CacheModel.h"
#include "app/shell/Constants.h"

namespace svk {

namespace {
const QString urlKey = QString::fromLatin1(CachedURLResponseEntity::Attributes::url);
} // namespace

bool matchesLikePattern(QStringView text, QStringView pattern)
{
    return platform::Predicate::likeMatches(text, pattern);
}

CachePredicate CachePredicates::kundedataPredicate()
{
    return {platform::Predicate::equal(QString::fromLatin1(CachedURLResponseEntity::Attributes::kundedata), true),
            std::nullopt, QStringLiteral("kundedata==%@"), true};
}

CachePredicate CachePredicates::urlEqualsPredicate(const QString &url)
{
    return {platform::Predicate::equal(urlKey, url), std::nullopt, QStringLiteral("url == %@"), url};
}

CachePredicate CachePredicates::urlLikePredicate(const QString &pattern)
{
    return {platform::Predicate::like(urlKey, pattern), pattern, QStringLiteral("url like %@"), pattern};
}

// Goes through urlLikePredicate(), so wildcards in the constant take effect.
CachePredicate CachePredicates::oldPublicCardsPredicate()
{
    return urlLikePredicate(Constants::CACHED_CARD_URL_PATTERN());
}

} // namespace svk
