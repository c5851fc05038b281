/*
 * Turns a link into a travel card built from the deck's own card, then shows it or remembers it.
 * handleOpenURL stores the link in the preferences when nobody is logged in; openRememberedLink
 * reads it back later and builds the card afresh from the deck of that moment.
 */
#include "app/launch/DeepLink.h"

#include "app/cards/CardUrlSchemeHandler.h"
#include "app/cards/LinkText.h"
#include "app/session/StoredPreferences.h"
#include "app/tracking/Tracking.h"

namespace svk {

std::optional<QString> DeepLink::hostOf(const QString &link)
{
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    // A missing colon (-1) and an empty scheme (0) are both refused.
    if (colon <= 0 || link.mid(colon + 1, 2) != QLatin1String("//"))
        return std::nullopt;
    const qsizetype start = colon + 3;
    qsizetype end = start;
    while (end < link.size() && link.at(end) != QLatin1Char('/') && link.at(end) != QLatin1Char('?')
           && link.at(end) != QLatin1Char('#'))
        ++end;
    QString authority = link.mid(start, end - start);
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    const qsizetype port = authority.lastIndexOf(QLatin1Char(':'));
    if (port >= 0)
        authority.truncate(port);
    if (authority.isEmpty())
        return std::nullopt;
    return authority;
}

CardPtr DeepLink::cardFromURL(const QString &link, const CardList &cards)
{
    if (hostOf(link) != QLatin1String(REISEKORT_HOST))
        return nullptr;
    return reisekortCardFromURL(QUrl(link), cards);
}

CardPtr DeepLink::reisekortCardFromURL(const QUrl &url, const CardList &cards)
{
    if (!url.isValid())
        return nullptr;
    const QString path = url.path(QUrl::FullyDecoded);
    // A link that ends at its host gives no card, while a lone "/" opens the deck card's detail
    // address unchanged.
    if (path.isEmpty())
        return nullptr;
    const qsizetype index = CardUrlSchemeHandler::indexOfCard(cards, QString::fromLatin1(REISEKORT_HOST));
    if (index < 0 || !cards.at(index)->detailURL())
        return nullptr;
    const CardPtr &deckCard = cards.at(index);
    // The platform's path components: the root "/", then the segments.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    std::optional<QUrl> detail = *deckCard->detailURL();
    // Only the first segment counts: "/123/x" adds "fnr=123". The path is already decoded, so an
    // encoded slash separates segments too.
    if (path.startsWith(QLatin1Char('/')) && !segments.isEmpty()) {
        // Encoded again so that the segment stays one query value: "a&b" becomes "a%26b" and
        // cannot start a second parameter.
        const QString fnr = QString::fromLatin1(QUrl::toPercentEncoding(segments.first()));
        detail = LinkText::appendingQuery(*deckCard->detailURL(), QStringLiteral("fnr=") + fnr);
    }
    if (!detail)
        return nullptr;
    return std::make_shared<const Card>(QStringLiteral("Reisekort"), deckCard->cardURL(), detail, false,
                                        QString::fromLatin1(REISEKORT_HOST), 200);
}

bool DeepLink::handleOpenURL(const QString &link, const CardList &cards, bool loggedIn, StoredPreferences &preferences,
                             LaunchPresenter *presenter)
{
    Tracking::sharedInstance().trackHentReisekortFraLandingsside();
    const CardPtr card = cardFromURL(link, cards);
    if (!card)
        return true;
    if (loggedIn) {
        // The result is not looked at: a link that arrives while logged in is never stored for
        // later, even if no screen takes it.
        if (presenter)
            presenter->pushCardDetail(card, false);
    } else {
        preferences.setIntentionToOpenCardAfterLogin(QUrl(link));
    }
    return true;
}

bool DeepLink::openRememberedLink(const CardList &cards, bool loggedIn, StoredPreferences &preferences,
                                  LaunchPresenter *presenter)
{
    const std::optional<QUrl> link = preferences.getIntentionToOpenCardAfterLogin();
    if (!link || hostOf(link->toString(QUrl::FullyEncoded)) != QLatin1String(REISEKORT_HOST))
        return false;
    const CardPtr card = reisekortCardFromURL(*link, cards);
    // A card marked alwaysAllowDetail opens without a login. When this check refuses, the link
    // stays stored, so a later call can try again with another deck, login state or presenter.
    if (!card || !(card->alwaysAllowDetail() || loggedIn) || !presenter)
        return false;
    // Forgotten only once a screen shows it; with no navigation to push onto it stays.
    if (!presenter->pushCardDetail(card, false))
        return false;
    preferences.clearIntentionToOpenCardAfterLogin();
    return true;
}

} // namespace svk
