/*
 * Splits a card link into name and query, and finds or adapts the card it points to. The splitting
 * methods start from the same encoded specifier, so name and query joined give that text back.
 * copyCard() leaves the given card alone and has LinkText write the query into a new one's detail
 * address.
 */
#include "app/cards/CardUrlSchemeHandler.h"

#include "app/cards/LinkText.h"

namespace svk {

QString CardUrlSchemeHandler::encodedSpecifier(const QUrl &link)
{
    return LinkText::encodeForQuery(LinkText::resourceSpecifier(link));
}

QString CardUrlSchemeHandler::stripQueryParametersFromUrl(const QUrl &link)
{
    const QString specifier = encodedSpecifier(link);
    // The last "?" divides: "kort?a?b=1" gives "kort?a" here and "?b=1" in
    // getQueryParametersFromUrl(), so both must search the same way.
    const qsizetype question = specifier.lastIndexOf(QLatin1Char('?'));
    return question < 0 ? specifier : specifier.left(question);
}

bool CardUrlSchemeHandler::urlHasQueryParams(const QUrl &link)
{
    return encodedSpecifier(link).contains(QLatin1Char('?'));
}

QString CardUrlSchemeHandler::getQueryParametersFromUrl(const QUrl &link)
{
    const QString specifier = encodedSpecifier(link);
    const qsizetype question = specifier.lastIndexOf(QLatin1Char('?'));
    return question < 0 ? QString() : specifier.mid(question);
}

CardPtr CardUrlSchemeHandler::copyCard(const CardPtr &card, const QUrl &link)
{
    if (!card || !urlHasQueryParams(link) || !card->detailURL())
        return card;
    // mid(1) drops the "?", since appendingQuery() puts in the separator the address needs.
    const std::optional<QUrl> detail = LinkText::appendingQuery(*card->detailURL(), getQueryParametersFromUrl(link).mid(1));
    if (!detail)
        return card;
    return std::make_shared<const Card>(card->title(), card->cardURL(), detail, card->alwaysAllowDetail(),
                                        card->systemName(), card->priority());
}

qsizetype CardUrlSchemeHandler::indexOfCard(const CardList &cards, const QString &systemName)
{
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (cards.at(i) && cards.at(i)->systemName() == systemName)
            return i;
    }
    return -1;
}

} // namespace svk
