#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace svk {

// Text operations on links shared by the card links and the deep links.
class LinkText {
public:
    // Everything after the scheme and its colon, as the address's encoded text has it
    // ("svk-open:reisekort?a=1" -> "reisekort?a=1", "svk-open://x" -> "//x").
    static QString resourceSpecifier(const QUrl &url);
    // Percent-encodes what a URL query may not hold as it stands (the query-allowed set keeps
    // letters, digits, "-._~!$&'()*+,;=:@/?"); an escape already present ("%41") stays as it is,
    // so a link's escapes reach the page encoded once.
    static QString encodeForQuery(const QString &text);
    // `address` with `query` (no leading "?") added to its query: after "&" when it already has
    // one, after "?" otherwise, before any fragment. None when the result is no valid address.
    static std::optional<QUrl> appendingQuery(const QUrl &address, const QString &query);
};

} // namespace svk
