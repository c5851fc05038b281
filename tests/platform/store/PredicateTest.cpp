/*
 * Checks that a predicate selects the same objects whether they are still unsaved in a context,
 * pending in its parent or already rows in the store. The fixture fills main without saving, and a
 * helper turns each fetch into a sorted list of titles that is compared with the expected one. The
 * tables of cases are run in three stages, and the save before the last stage moves the data into
 * the store. Further tests cover the text form of predicates and the precedence of a child's own
 * changes over its parent's.
 */
#include "StoreFixture.h"

#include "platform/store/FetchRequest.h"

using namespace platform;

namespace {

struct Case {
    const char *name;
    // A function and not a finished predicate, because the table is built before fill() has
    // created the shelf whose ID some cases need.
    std::function<Predicate(const ObjectID &vest)> predicate;
    QStringList expected; // titles, sorted; an unset title is "-"
};

} // namespace

class PredicateTest : public StoreTest {
protected:
    // Leaves everything unsaved in main, so each test decides when the store gets to see it. B and
    // C share 5 pages, A alone is lent, and the last book leaves title, pages and shelf unset to
    // exercise the rules for missing values.
    void fill()
    {
        auto east = main->insertNewObject(QStringLiteral("Shelf"));
        east->setValue(QStringLiteral("name"), QStringLiteral("Øst"));
        east->setValue(QStringLiteral("position"), 1);
        auto west = main->insertNewObject(QStringLiteral("Shelf"));
        west->setValue(QStringLiteral("name"), QStringLiteral("Vest"));
        west->setValue(QStringLiteral("position"), 2);
        // Taken before any save, yet used again after it: the ID must go on matching the shelf
        // once that is a row in the store.
        vest = west->objectID();
        auto a = book(main, QStringLiteral("Novel"), QStringLiteral("A"), 100);
        a->setValue(QStringLiteral("lent"), true);
        a->setObject(QStringLiteral("shelf"), east);
        book(main, QStringLiteral("Novel"), QStringLiteral("B"), 5)->setObject(QStringLiteral("shelf"), west);
        book(main, QStringLiteral("Manual"), QStringLiteral("C"), 5);
        main->insertNewObject(QStringLiteral("Book")); // no title, no pages
    }

    // Gives the matching titles sorted, with duplicates kept. A failed fetch yields a single
    // "error: ..." entry, so it can't pass for a predicate that matches nothing.
    QStringList matching(const std::shared_ptr<ManagedObjectContext> &context, const Predicate &predicate)
    {
        FetchRequest request(QStringLiteral("Book"));
        request.predicate = predicate;
        QStringList out;
        QString failure;
        context->performAndWait([&] {
            StoreError error;
            auto objects = context->fetch(request, &error);
            if (!objects) {
                failure = error.message;
                return;
            }
            for (const auto &object : *objects) {
                const QVariant title = object->value(QStringLiteral("title"));
                // An unset title becomes "-", which keeps it apart from a title that is the empty
                // string.
                out << (title.isValid() ? title.toString() : QStringLiteral("-"));
            }
        });
        if (!failure.isEmpty())
            return {QStringLiteral("error: ") + failure};
        // The request has no sort descriptors, so the order is fixed here to make the lists
        // comparable.
        out.sort();
        return out;
    }

    ObjectID vest;
};

TEST_F(PredicateTest, StoreAndUnsavedChangesAgreeOnEveryComparison)
{
    using P = Predicate;
    // Values are compared by the attribute's type: the text "5" meets the integer 5 of B and C,
    // while "abc" meets no number. Negation includes unset values: "not pages == 5" gives A, with
    // 100 pages, and also the book without pages.
    const std::vector<Case> cases = {
        {"text equality", [](auto) { return P::equal("title", "A"); }, {"A"}},
        {"text against an integer", [](auto) { return P::equal("pages", "5"); }, {"B", "C"}},
        {"boolean as text 1", [](auto) { return P::equal("lent", "1"); }, {"A"}},
        {"boolean as bool", [](auto) { return P::equal("lent", true); }, {"A"}},
        {"non-numeric text never meets a number", [](auto) { return P::equal("pages", "abc"); }, {}},
        {"unset value", [](auto) { return P::equal("title", QVariant()); }, {"-"}},
        {"in", [](auto) { return P::in("title", {"A", "C"}); }, {"A", "C"}},
        {"not in keeps unset values", [](auto) { return P::notIn("title", {"A", "C"}); }, {"-", "B"}},
        {"not in an empty list", [](auto) { return P::notIn("title", {}); }, {"-", "A", "B", "C"}},
        {"in an empty list", [](auto) { return P::in("title", {}); }, {}},
        {"key path through a to-one", [](auto) { return P::equal("shelf.name", "Øst"); }, {"A"}},
        {"key path to an integer", [](auto) { return P::equal("shelf.position", 2); }, {"B"}},
        {"relationship equals an object", [](auto id) { return P::equal("shelf", QVariant::fromValue(id)); }, {"B"}},
        {"relationship unset", [](auto) { return P::equal("shelf", QVariant()); }, {"-", "C"}},
        {"or", [](auto) { return P::equal("title", "A") || P::equal("pages", 5); }, {"A", "B", "C"}},
        {"and", [](auto) { return P::equal("title", "A") && P::equal("pages", 5); }, {}},
        {"not", [](auto) { return !P::equal("pages", 5); }, {"-", "A"}},
        {"a quote is a value, not SQL", [](auto) { return P::equal("title", "A' OR '1'='1"); }, {}},
    };
    fill();
    // 1: only in the main context; 2: in a child, with the changes in its parent; 3: in the store.
    for (int stage = 1; stage <= 3; ++stage) {
        // The save can't be undone, so this stage has to come last. From here main has no pending
        // changes left to answer from.
        if (stage == 3) {
            ASSERT_TRUE(main->save());
        }
        auto context = stage == 1 ? main : child();
        for (const Case &c : cases)
            EXPECT_EQ(matching(context, c.predicate(vest)), c.expected) << c.name << " at stage " << stage;
    }
}

TEST(PredicateFormat, NamesKeysAndKeepsValuesAsArguments)
{
    // The comma inside the value must not split it: "10,7" stays one argument, and the format
    // shows only its placeholder.
    const Predicate equal = Predicate::equal(QStringLiteral("claimNumber"), QStringLiteral("10,7"));
    EXPECT_EQ(equal.predicateFormat(), QStringLiteral("claimNumber == %@"));
    EXPECT_EQ(equal.arguments(), QVariantList{QStringLiteral("10,7")});
    const Predicate notIn = Predicate::notIn(QStringLiteral("claimNumber"), {QStringLiteral("A"), QStringLiteral("B")});
    // A list of two values still shows as a single placeholder.
    EXPECT_EQ(notIn.predicateFormat(), QStringLiteral("NOT claimNumber in (%@)"));
    EXPECT_EQ((equal && notIn).predicateFormat(), QStringLiteral("claimNumber == %@ AND NOT claimNumber in (%@)"));
    const Predicate like = Predicate::like(QStringLiteral("url"), QStringLiteral("https://*/a?"));
    EXPECT_EQ(like.predicateFormat(), QStringLiteral("url like %@"));
    EXPECT_EQ(like.arguments(), QVariantList{QStringLiteral("https://*/a?")});
}

TEST_F(PredicateTest, TheNearestUnsavedChangeDecidesWhatMatches)
{
    fill();
    auto context = child();
    context->performAndWait([&] {
        FetchRequest request(QStringLiteral("Book"));
        request.predicate = Predicate::equal(QStringLiteral("title"), QStringLiteral("B"));
        auto b = context->execute(request);
        ASSERT_EQ(b.size(), 1u);
        // Changed in the child only, so from here the two contexts must give different answers
        // until the child saves.
        b.front()->setValue(QStringLiteral("title"), QStringLiteral("A"));
    });
    // One A is main's unsaved book, seen through the parent, and the other is the renamed B. The
    // next check shows that B's old title, still present in the parent, no longer matches in the
    // child.
    EXPECT_EQ(matching(context, Predicate::equal(QStringLiteral("title"), QStringLiteral("A"))), QStringList({"A", "A"}));
    EXPECT_EQ(matching(context, Predicate::equal(QStringLiteral("title"), QStringLiteral("B"))), QStringList());
    EXPECT_EQ(matching(main, Predicate::equal(QStringLiteral("title"), QStringLiteral("B"))), QStringList{"B"});
    // Once saved into the parent, the parent agrees.
    context->performAndWait([&] { ASSERT_TRUE(context->save()); });
    EXPECT_EQ(matching(main, Predicate::equal(QStringLiteral("title"), QStringLiteral("A"))), QStringList({"A", "A"}));
    // The real number 5.0 equals the integer 5. The books found are the former B, now titled A,
    // and C.
    EXPECT_EQ(matching(main, Predicate::equal(QStringLiteral("pages"), 5.0)), QStringList({"A", "C"}));
}

TEST_F(PredicateTest, LikeTakesOnlyStarAndQuestionMarkAsWildcards)
{
    // Titles holding characters that SQL's LIKE or GLOB treats specially (%, _, [ and ]),
    // backslashes, literal wildcards, pairs differing only in case, a character that takes two
    // UTF-16 units, and an empty title.
    const QStringList stored = {"50%_off", "a\\b", "a*b", "a?b", "abc", "ABC", "[x]", "x", "Ærø", "æra", "😀", ""};
    struct LikeCase {
        const char *pattern;
        QStringList expected;
    };
    const std::vector<LikeCase> cases = {
        {"50%_off", {"50%_off"}},
        {"5%", {}},
        {"50?_off", {"50%_off"}},
        {"50%?off", {"50%_off"}},
        {"a_c", {}},
        {"a\\b", {"a\\b"}},
        {"a\\*", {"a\\b"}},
        {"a\\?", {"a\\b"}},
        {"[x]", {"[x]"}},
        {"[*", {"[x]"}},
        {"*]", {"[x]"}},
        {"[a-z]", {}},
        {"a*b", {"a*b", "a?b", "a\\b"}},
        {"a?b", {"a*b", "a?b", "a\\b"}},
        {"a*", {"a*b", "a?b", "a\\b", "abc"}},
        {"abc", {"abc"}},
        {"ABC", {"ABC"}},
        {"*C", {"ABC"}},
        {"æ*", {"æra"}},
        {"Æ*", {"Ærø"}},
        {"??ø", {"Ærø"}},
        {"?", {"x", "😀"}},
        {"??", {}},
        {"", {""}},
        {"*", {"", "50%_off", "ABC", "[x]", "a*b", "a?b", "a\\b", "abc", "x", "Ærø", "æra", "😀"}},
        {"' OR '1'='1", {}},
    };
    for (const QString &title : stored)
        book(main, QStringLiteral("Book"), title);
    main->insertNewObject(QStringLiteral("Book")); // no title: matches no pattern
    auto shelf = main->insertNewObject(QStringLiteral("Shelf"));
    shelf->setValue(QStringLiteral("name"), QStringLiteral("Øst"));
    const auto titled = [&](const QString &title) {
        FetchRequest request(QStringLiteral("Book"));
        request.predicate = Predicate::equal(QStringLiteral("title"), title);
        return main->execute(request).front();
    };
    titled(QStringLiteral("x"))->setObject(QStringLiteral("shelf"), shelf);

    // 1: only in the main context; 2: in a child, with the changes in its parent; 3: in the store.
    for (int stage = 1; stage <= 3; ++stage) {
        if (stage == 3) {
            ASSERT_TRUE(main->save());
        }
        auto context = stage == 1 ? main : child();
        for (const LikeCase &c : cases) {
            // The table lists titles in any convenient order, so a sorted copy is needed to
            // compare with what matching() returns.
            QStringList expected = c.expected;
            expected.sort();
            EXPECT_EQ(matching(context, Predicate::like(QStringLiteral("title"), QString::fromUtf8(c.pattern))), expected)
                << "pattern " << c.pattern << " at stage " << stage;
        }
        // "?*" asks for at least one character. Its negation therefore leaves the empty title and
        // the unset one, in the store as well as in memory.
        EXPECT_EQ(matching(context, !Predicate::like(QStringLiteral("title"), QStringLiteral("?*"))), QStringList({"", "-"}))
            << "at stage " << stage;
        // Only "x" was put on a shelf, so a pattern on a key path must pass over the books whose
        // relationship is unset.
        EXPECT_EQ(matching(context, Predicate::like(QStringLiteral("shelf.name"), QStringLiteral("Ø?t"))), QStringList{"x"})
            << "at stage " << stage;
        // A pattern on the integer attribute must fail the fetch at every stage, not just where
        // the store answers.
        EXPECT_TRUE(matching(context, Predicate::like(QStringLiteral("pages"), QStringLiteral("5"))).front().startsWith("error: "))
            << "a like pattern needs text, at stage " << stage;
    }
}
