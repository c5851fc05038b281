#pragma once

#include "app/cards/Card.h"

#include <QString>
#include <QUrl>

namespace svk {

// The parts of a card link ("svk-open:<system name>[?<query>]"): its specifier is encoded for a
// URL query first, the card name is what comes before its last "?", the query what follows.
class CardUrlSchemeHandler {
public:
    static QString encodedSpecifier(const QUrl &link);
    static QString stripQueryParametersFromUrl(const QUrl &link);
    static bool urlHasQueryParams(const QUrl &link);
    // From the last "?" on, "?" included; empty when there is none.
    static QString getQueryParametersFromUrl(const QUrl &link);
    // The card to show for the link: the card itself when the link has no query or the card no
    // detail page; otherwise a copy whose detail address carries the link's query too ("&" joins
    // it to a query the address already has).
    static CardPtr copyCard(const CardPtr &card, const QUrl &link);
    // The position of the first card of that system name in `cards`, or -1.
    static qsizetype indexOfCard(const CardList &cards, const QString &systemName);
};

} // namespace svk
