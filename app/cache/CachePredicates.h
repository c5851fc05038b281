#pragma once

#include <platform/store/Predicate.h>

#include <QString>
#include <QVariant>

#include <optional>

namespace svk {

// A query over the cached responses, matched by the object store. A "like" comparison ("*" any
// run of characters, "?" one character, everything else literal and case-sensitive) keeps its
// pattern in `urlLikePattern` as well.
struct CachePredicate {
    platform::Predicate storePredicate;
    std::optional<QString> urlLikePattern;
    // The predicate in the platform's format syntax and its argument, for logs and tests.
    QString predicateFormat;
    QVariant argument;
};

class CachePredicates {
public:
    static CachePredicate kundedataPredicate();
    static CachePredicate urlEqualsPredicate(const QString &url);
    static CachePredicate urlLikePredicate(const QString &pattern);
    // Every stored card page of the public web application, whatever its version.
    static CachePredicate oldPublicCardsPredicate();
};

// Whether `text` matches the like-pattern (see CachePredicate).
bool matchesLikePattern(QStringView text, QStringView pattern);

} // namespace svk
