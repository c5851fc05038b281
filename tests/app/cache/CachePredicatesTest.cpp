/*
 * Checks the cache's address matching on plain strings, without opening a store. The like matcher
 * is run first on a table of literal cases and then on the pattern carried by the old-cards
 * predicate, which ties that predicate to the matcher's rules. The last test goes the other way
 * and derives such a pattern from an address that contains a version number.
 */
#include <app/cache/CacheManager.h>
#include <app/cache/CachePredicates.h>
#include <app/shell/Constants.h>

#include <gtest/gtest.h>

using namespace svk;

TEST(CachePredicates, LikePatternsTreatOnlyStarAndQuestionMarkAsWildcards)
{
    struct Case {
        const char *text;
        const char *pattern;
        bool matches;
    };
    // A star may stand for nothing, so "a*b*c*" matches "abc" with three empty runs. A question
    // mark has to consume one character, so "a?b" needs three characters and "ab" has two.
    const Case cases[] = {
        {"https://a/1.9.0/kort.html", "https://a/*/kort.html", true},
        {"https://a/kort.html", "https://a/*kort.html", true},
        {"https://a/kort.html?x=1", "https://a/kort.html?x=1", true},
        {"https://a/kort.htmlAx=1", "https://a/kort.html?x=1", true}, // "?" is one character
        {"https://a/kort.html", "https://a/kort.htm", false},          // the whole text must match
        {"https://a/kortXhtml", "https://a/kort.html", false},          // "." is literal
        {"https://a/100%", "https://a/1%", false},                      // "%" and "_" are literal
        {"https://a/1_0", "https://a/1%0", false},
        {"https://a/1_0", "https://a/1_0", true},
        {"HTTPS://A/", "https://a/", false},                            // case-sensitive
        {"", "*", true},
        {"abc", "a*b*c*", true},
        {"ab", "a?b", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(matchesLikePattern(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern)), c.matches)
            << c.text << " like " << c.pattern;
}

TEST(CachePredicates, FormatsAndTheOldCardPattern)
{
    EXPECT_EQ(CachePredicates::kundedataPredicate().predicateFormat, "kundedata==%@");
    EXPECT_EQ(CachePredicates::urlEqualsPredicate("u").predicateFormat, "url == %@");
    EXPECT_EQ(CachePredicates::urlLikePredicate("u*").predicateFormat, "url like %@");

    const QString host = Constants::WEB_HOST();
    const QString card = "https://" + host + "/_public/shared/application/tarnvik-mobilapp-web/1.4.2/cards/reise/index.html";
    const QString pattern = *CachePredicates::oldPublicCardsPredicate().urlLikePattern;
    EXPECT_TRUE(matchesLikePattern(card, pattern)) << pattern.toStdString();
    // Near misses on either side: the right host with another folder, then the right folder on
    // another host.
    EXPECT_FALSE(matchesLikePattern("https://" + host + "/_public/kort/velkommen.html", pattern));
    EXPECT_FALSE(matchesLikePattern(QStringLiteral("https://annen.example/_public/shared/application/tarnvik-mobilapp-web/1.4.2/cards/x"), pattern));
}

TEST(CacheManager, OlderVersionPattern)
{
    struct Case {
        const char *url;
        const char *pattern; // nullptr: none
    };
    // 1.10.0 yields no pattern because its middle number has two digits, which breaks the run; in
    // the third address it is passed over and 3.2.1 is replaced instead. In 11.2.33 the run found
    // is 1.2.3, which leaves the outer digits standing as 1*3.
    const Case cases[] = {
        {"https://w/_public/app/2.0.1/cards/a.html", "https://w/_public/app/*/cards/a.html"},
        {"https://w/_public/app/1.10.0/cards/a.html", nullptr},
        {"https://w/a/1.10.0/b/3.2.1/c", "https://w/a/1.10.0/b/*/c"},
        {"https://w/a/11.2.33/c", "https://w/a/1*3/c"}, // the first digit.digit.digit run anywhere
        {"https://w/kort.html", nullptr},
    };
    for (const Case &c : cases) {
        const auto pattern = CacheManager::olderVersionPattern(QString::fromLatin1(c.url));
        if (c.pattern)
            EXPECT_EQ(pattern, QString::fromLatin1(c.pattern)) << c.url;
        else
            EXPECT_FALSE(pattern) << c.url;
    }
}
