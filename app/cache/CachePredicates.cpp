#include "cache/CachePredicates.h"

#include "cache/CacheModel.h"
#include "shell/Constants.h"

#include <store/ManagedObject.h>

namespace svk {

namespace {
const QString urlKey = QString::fromLatin1(CachedURLResponseEntity::Attributes::url);
} // namespace

bool matchesLikePattern(QStringView text, QStringView pattern)
{
    // Greedy wildcard matching with backtracking to the last "*": linear in practice.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || (pattern[p] != QLatin1Char('*') && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool CachePredicate::matches(const platform::ManagedObject &object) const
{
    if (!urlLikePattern)
        return true;
    const QVariant url = object.value(urlKey);
    return url.isValid() && matchesLikePattern(url.toString(), *urlLikePattern);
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
    return {platform::Predicate(), pattern, QStringLiteral("url like %@"), pattern};
}

CachePredicate CachePredicates::oldPublicCardsPredicate()
{
    return urlLikePredicate(Constants::CACHED_CARD_URL_PATTERN());
}

} // namespace svk
