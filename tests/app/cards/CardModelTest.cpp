/*
 * Pins down when cards count as equal: by the values they hold, not by which object holds them,
 * and for lists by comparing the cards at each position. The cards are built anew for each
 * comparison, so a shared pointer cannot make two of them equal.
 */
#include "CardsTestSupport.h"

#include <app/cards/CardListComparator.h>

using namespace svk;
using cardstest::card;

TEST(CardModel, ValueEquality)
{
    const QUrl detail(QStringLiteral("https://www.solvarkin.test/d"));
    const auto base = card("reise", "https://www.solvarkin.test/k", detail, true, 5, QStringLiteral("Reise"));
    EXPECT_EQ(*base, *card("reise", "https://www.solvarkin.test/k", detail, true, 5, QStringLiteral("Reise")));

    struct Case {
        const char *what;
        CardPtr other;
    };
    // Each row changes one argument of the base card and keeps the rest, so a failing row names
    // the field that the comparison overlooks.
    const Case different[] = {
        {"no detail", card("reise", "https://www.solvarkin.test/k", std::nullopt, true, 5, QStringLiteral("Reise"))},
        {"trailing slash", card("reise", "https://www.solvarkin.test/k/", detail, true, 5, QStringLiteral("Reise"))},
        {"priority", card("reise", "https://www.solvarkin.test/k", detail, true, 6, QStringLiteral("Reise"))},
        {"always allow", card("reise", "https://www.solvarkin.test/k", detail, false, 5, QStringLiteral("Reise"))},
        {"title", card("reise", "https://www.solvarkin.test/k", detail, true, 5, QStringLiteral("Reiser"))},
        {"system name", card("Reise", "https://www.solvarkin.test/k", detail, true, 5, QStringLiteral("Reise"))},
    };
    for (const Case &c : different)
        EXPECT_FALSE(*base == *c.other) << c.what;

    // A precomposed "å" and "a" with a combining ring are the same text.
    EXPECT_EQ(*card("k", {}, std::nullopt, false, 0, QString::fromUtf8("P\u00e5 reise")),
              *card("k", {}, std::nullopt, false, 0, QString::fromUtf8("Pa\u030a reise")));
}

TEST(CardModel, ListsComparePositionByPosition)
{
    const CardList ab{card("a"), card("b")};
    EXPECT_TRUE(CardListComparator::isEqual({}, {}));
    EXPECT_FALSE(CardListComparator::isEqual({}, {card("a")}));
    EXPECT_TRUE(CardListComparator::isEqual(ab, {card("a"), card("b")}));
    // The same two cards in another order make a different list, while a card that occurs twice,
    // as in the next check, is compared like any other.
    EXPECT_FALSE(CardListComparator::isEqual(ab, {card("b"), card("a")}));
    EXPECT_TRUE(CardListComparator::isEqual({card("a"), card("a")}, {card("a"), card("a")}));
}
