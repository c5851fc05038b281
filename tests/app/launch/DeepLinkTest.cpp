/*
 * Checks how a solvarkin link becomes the travel card to open, and what happens to the link when
 * it cannot be opened yet. The first test runs a table of links through cardFromURL and compares
 * the resulting card field by field. The second follows one link through its life: opened at once
 * when signed in, remembered when signed out, kept through each failed attempt and forgotten once
 * it has opened. Its steps share one set of preferences and one presenter, so their order matters
 * and the push counts add up.
 */
#include "LaunchTestSupport.h"

#include <app/launch/DeepLink.h>
#include <app/session/StoredPreferences.h>

#include <gtest/gtest.h>

using namespace svk;
using launchtest::RecordedPresenter;
using launchtest::TemporaryDefaults;

namespace {

// The title "Kort", the true and the 3 differ on purpose from what the first test expects of a
// link's card ("Reisekort", false, 200), so values merely carried over from the deck would show.
CardPtr deckCard(const QString &systemName, const std::optional<QUrl> &detail)
{
    return std::make_shared<const Card>("Kort", QUrl("https://www.solvarkin.test/" + systemName), detail, true, systemName, 3);
}

const QString detail = QStringLiteral("https://www.solvarkin.test/reisekort/detalj.html");
// The travel card has to stay last and another card first: the tests use last() for the card a
// link comes from and first() for a deck without it.
const CardList deck{deckCard("velkommen", std::nullopt), deckCard("reisekort", QUrl(detail))};

} // namespace

TEST(DeepLinks, TheTravelCardForALink)
{
    struct Case {
        const char *link;
        CardList cards;
        QByteArray detail; // empty for no card
    };
    const CardList withQuery{deckCard("reisekort", QUrl(detail + "?spraak=nb#topp"))};
    const CardList withoutDetail{deckCard("reisekort", std::nullopt)};
    const QByteArray d = detail.toUtf8();
    // The number is the first path segment, decoded once and encoded again as a query value. So
    // a&b=c becomes a%26b%3Dc and cannot add a parameter of its own, and %2541 is read as %41 and
    // written back as %2541. An address with a query gets the number after an ampersand, ahead of
    // the fragment. The host must match in case, and a slash must follow it.
    const Case cases[] = {
        {"solvarkin://reisekort/12345", deck, d + "?fnr=12345"},
        {"solvarkin://reisekort/", deck, d},
        {"solvarkin://reisekort/12345/mer", deck, d + "?fnr=12345"},
        {"solvarkin://reisekort/12%2034", deck, d + "?fnr=12%2034"},
        {"solvarkin://reisekort/a&b=c", deck, d + "?fnr=a%26b%3Dc"},
        {"solvarkin://reisekort/%2541", deck, d + "?fnr=%2541"},
        {"solvarkin://reisekort/12345", withQuery, d + "?spraak=nb&fnr=12345#topp"},
        {"solvarkin://reisekort", deck, ""},
        {"solvarkin://REISEKORT/12345", deck, ""},
        {"solvarkin://annet/12345", deck, ""},
        {"solvarkin:reisekort/12345", deck, ""},
        {"solvarkin://reisekort/12345", {deckCard("velkommen", std::nullopt)}, ""},
        {"solvarkin://reisekort/12345", withoutDetail, ""},
    };
    for (const Case &c : cases) {
        const CardPtr card = DeepLink::cardFromURL(QString::fromUtf8(c.link), c.cards);
        if (c.detail.isEmpty()) {
            EXPECT_EQ(card, nullptr) << c.link;
            continue;
        }
        ASSERT_NE(card, nullptr) << c.link;
        // Compared fully encoded, since the default text form of a QUrl decodes some escapes and
        // could hide a difference.
        EXPECT_EQ(card->detailURL()->toString(QUrl::FullyEncoded), QString::fromUtf8(c.detail)) << c.link;
        EXPECT_EQ(card->title(), "Reisekort");
        EXPECT_EQ(card->systemName(), "reisekort");
        EXPECT_EQ(card->priority(), 200);
        EXPECT_FALSE(card->alwaysAllowDetail());
        EXPECT_EQ(card->cardURL(), c.cards.last()->cardURL());
    }
}

TEST(DeepLinks, SignedInOpensAtOnceSignedOutRemembers)
{
    TemporaryDefaults defaults;
    StoredPreferences preferences(*defaults);
    RecordedPresenter presenter;
    const QString link = QStringLiteral("solvarkin://reisekort/12345");

    EXPECT_TRUE(DeepLink::handleOpenURL(link, deck, true, preferences, &presenter));
    EXPECT_EQ(presenter.calls(), QStringList({"push reisekort " + detail + "?fnr=12345 0"}));
    EXPECT_FALSE(preferences.getIntentionToOpenCardAfterLogin());

    // The return value is true here too, so it does not tell whether a card was opened or a link
    // kept.
    EXPECT_TRUE(DeepLink::handleOpenURL("solvarkin://REISEKORT/1", deck, false, preferences, &presenter));
    EXPECT_FALSE(preferences.getIntentionToOpenCardAfterLogin()) << "another host is dropped";

    EXPECT_TRUE(DeepLink::handleOpenURL(link, deck, false, preferences, &presenter));
    EXPECT_EQ(preferences.getIntentionToOpenCardAfterLogin(), QUrl(link));
    EXPECT_EQ(presenter.count("push"), 1);

    // The carousel comes into view: nothing while signed out, however often.
    EXPECT_FALSE(DeepLink::openRememberedLink(deck, false, preferences, &presenter));
    EXPECT_FALSE(DeepLink::openRememberedLink(deck, false, preferences, &presenter));
    // Signed in, but the travel card has left the deck: the link stays.
    EXPECT_FALSE(DeepLink::openRememberedLink({deck.first()}, true, preferences, &presenter));
    // No navigation to push onto: the link stays.
    presenter.navigationExists = false;
    // The presenter notes the push before it answers that there is no navigation, so this failed
    // attempt counts as a push below.
    EXPECT_FALSE(DeepLink::openRememberedLink(deck, true, preferences, &presenter));
    EXPECT_TRUE(preferences.getIntentionToOpenCardAfterLogin());
    presenter.navigationExists = true;
    EXPECT_TRUE(DeepLink::openRememberedLink(deck, true, preferences, &presenter));
    EXPECT_FALSE(preferences.getIntentionToOpenCardAfterLogin()) << "forgotten once opened";
    EXPECT_FALSE(DeepLink::openRememberedLink(deck, true, preferences, &presenter));
    // Three pushes: the signed-in opening at the start, the one refused for want of navigation,
    // and the one that succeeded.
    EXPECT_EQ(presenter.count("push reisekort " + detail + "?fnr=12345 0"), 3);
}
