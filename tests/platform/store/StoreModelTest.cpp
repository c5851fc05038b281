/*
 * Checks the store from the model up to fetched objects: values written and read back, text
 * encoding, sub-entities, sorting, limits, and keys the model does not know. The round-trip tests
 * save, close the coordinator and call open() again, so what they compare was read from the file
 * by a new context. Faults in a model are tested apart from the fixture, because they end the
 * process and need a child process to be observed.
 */
#include "StoreFixture.h"

#include "platform/store/FetchRequest.h"

#include <QDir>
#include <QFile>

#include <optional>

using namespace platform;

TEST_F(StoreTest, EveryAttributeTypeSurvivesASaveAndAReopen)
{
    // The last 123 milliseconds matter: a store that kept whole seconds would fail the comparison
    // below.
    const QDateTime published = QDateTime::fromMSecsSinceEpoch(1'500'000'000'123, Qt::UTC);
    const QVariantMap tags{{QStringLiteral("lang"), QStringLiteral("nb")}, {QStringLiteral("n"), 2}};
    {
        // The block drops these object references before the store is closed, so nothing below can
        // look at the old instances by mistake.
        auto shelf = main->insertNewObject(QStringLiteral("Shelf"));
        shelf->setValue(QStringLiteral("name"), QStringLiteral("Hylle ø"));
        auto novel = book(main, QStringLiteral("Novel"), QStringLiteral("Sult"), 220);
        novel->setValue(QStringLiteral("price"), 199.5);
        novel->setValue(QStringLiteral("lent"), true);
        novel->setValue(QStringLiteral("published"), published);
        // The length is given because the first byte is zero; without it the array would end there
        // and be empty.
        novel->setValue(QStringLiteral("cover"), QByteArray("\x00\x01\xff", 3));
        novel->setValue(QStringLiteral("tags"), tags);
        novel->setValue(QStringLiteral("genre"), QStringLiteral("roman"));
        novel->setObject(QStringLiteral("shelf"), shelf);
        StoreError error;
        ASSERT_TRUE(main->save(&error)) << error.message.toStdString();
    }
    coordinator->close();
    open();

    const auto books = main->execute(FetchRequest(QStringLiteral("Book")));
    ASSERT_EQ(books.size(), 1u);
    const auto &novel = books.front();
    // The fetch asked for Book, yet the object must come back as the entity it was inserted as.
    EXPECT_EQ(novel->entity()->name(), QStringLiteral("Novel"));
    EXPECT_EQ(novel->value(QStringLiteral("title")).toString(), QStringLiteral("Sult"));
    EXPECT_EQ(novel->value(QStringLiteral("pages")).toLongLong(), 220);
    EXPECT_DOUBLE_EQ(novel->value(QStringLiteral("price")).toDouble(), 199.5);
    EXPECT_EQ(novel->value(QStringLiteral("lent")), QVariant(true));
    EXPECT_EQ(novel->value(QStringLiteral("published")).toDateTime(), published);
    EXPECT_EQ(novel->value(QStringLiteral("cover")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(novel->value(QStringLiteral("tags")).toMap(), tags);
    EXPECT_EQ(novel->value(QStringLiteral("genre")).toString(), QStringLiteral("roman"));
    ASSERT_TRUE(novel->object(QStringLiteral("shelf")));
    EXPECT_EQ(novel->object(QStringLiteral("shelf"))->stringValue(QStringLiteral("name")), QStringLiteral("Hylle ø"));
    // Only the book's `shelf` was set, so finding one book on the shelf shows that the inverse
    // side follows.
    EXPECT_EQ(novel->object(QStringLiteral("shelf"))->objects(QStringLiteral("books")).size(), 1u);
}

TEST_F(StoreTest, TextIsStoredAsItsUtf8Form)
{
    // Each value is encoded on its own, as QString::toUtf8() does it: a lone surrogate at the end
    // of one value does not pair with the start of the next one, in the next row or the next
    // column of the same row.
    const QString highSurrogate(QChar(0xD83D)), lowSurrogate(QChar(0xDE00));
    // The fourth text is 305 characters but 605 bytes, as each of its 300 leading letters takes
    // two bytes in UTF-8. The last two are the surrogate pair split up: joined, the halves would
    // make the same emoji as in the third text.
    const QStringList texts = {QStringLiteral("Sult"), QStringLiteral("Hylle ø, Ærlig Å"), QStringLiteral("smil \U0001F600"),
                               QString(300, QChar(0x00E6)) + QStringLiteral("-lang"), QStringLiteral("a") + highSurrogate,
                               lowSurrogate + QStringLiteral("b")};
    for (const QString &text : texts) {
        auto novel = main->insertNewObject(QStringLiteral("Novel"));
        novel->setValue(QStringLiteral("genre"), text);
        // The title is the next text in the list, wrapping at the end. Row 4 thus has the high
        // half ending its genre and the low half starting its title, and row 5 starts its genre
        // with the low half, which covers both neighbours.
        novel->setValue(QStringLiteral("title"), texts[(texts.indexOf(text) + 1) % texts.size()]);
        // Keeps the list position, so that sorting by `pages` gives the rows back in list order.
        // indexOf() finds the right one because the texts all differ.
        novel->setValue(QStringLiteral("pages"), int(texts.indexOf(text)));
    }
    ASSERT_TRUE(main->save());
    coordinator->close();
    open();

    FetchRequest request(QStringLiteral("Novel"));
    request.sortDescriptors = {{QStringLiteral("pages"), true}};
    const auto novels = main->execute(request);
    ASSERT_EQ(novels.size(), size_t(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        // The expected text goes through UTF-8 and back as well, since a lone surrogate has no
        // valid UTF-8 form and does not survive the trip unchanged.
        EXPECT_EQ(novels[size_t(i)]->value(QStringLiteral("genre")).toString(), QString::fromUtf8(texts[i].toUtf8())) << i;
        EXPECT_EQ(novels[size_t(i)]->value(QStringLiteral("title")).toString(),
                  QString::fromUtf8(texts[(i + 1) % texts.size()].toUtf8())) << i;
    }
}

TEST_F(StoreTest, FetchOfAnEntityIncludesItsSubentitiesSortedAndLimited)
{
    // Inserted as C, A, B, so that insertion order matches none of the expected results.
    book(main, QStringLiteral("Novel"), QStringLiteral("C"));
    book(main, QStringLiteral("Manual"), QStringLiteral("A"));
    book(main, QStringLiteral("Novel"), QStringLiteral("B"));
    // Unsaved and saved objects must come back in the same order.
    for (bool saved : {false, true}) {
        if (saved) {
            ASSERT_TRUE(main->save());
        }
        FetchRequest all(QStringLiteral("Book"));
        all.sortDescriptors = {{QStringLiteral("title"), true}};
        EXPECT_EQ(titles(main->execute(all)), QStringList({"A", "B", "C"})) << saved;
        all.sortDescriptors = {{QStringLiteral("title"), false}};
        // The limit must apply after the sort: the first two inserted are C and A, while the two
        // highest titles are C and B.
        all.fetchLimit = 2;
        EXPECT_EQ(titles(main->execute(all)), QStringList({"C", "B"})) << saved;
        FetchRequest novels(QStringLiteral("Novel"));
        novels.sortDescriptors = {{QStringLiteral("title"), true}};
        EXPECT_EQ(titles(main->execute(novels)), QStringList({"B", "C"})) << saved;
    }
}

TEST_F(StoreTest, UnknownKeysAreReportedNotFetched)
{
    StoreError error;
    FetchRequest request(QStringLiteral("Book"));
    request.predicate = Predicate::equal(QStringLiteral("genre"), QStringLiteral("x")); // only on the sub-entities
    EXPECT_FALSE(main->fetch(request, &error).has_value());
    EXPECT_EQ(error.kind, StoreError::Kind::UnknownProperty);
    // The key begins like a real attribute but goes on with a quote and SQL; the whole string has
    // to be looked up as a name and refused.
    request.predicate = Predicate::equal(QStringLiteral("title\" OR 1=1 --"), QStringLiteral("x"));
    EXPECT_FALSE(main->fetch(request, &error).has_value());
    FetchRequest sorted(QStringLiteral("Book"));
    // Sort keys are checked against the model just as predicate keys are.
    sorted.sortDescriptors = {{QStringLiteral("nope"), true}};
    EXPECT_FALSE(main->fetch(sorted, &error).has_value());
}

// No fixture: a death test's child runs the set-up again, and the store folder it made there would
// stay behind when the child dies.
TEST(StoreModelDeathTest, ModelFaultsEndTheProcess)
{
    // The children make their temporary files in a folder of this test's, which must stay empty.
    // Each child runs this body again up to its statement, in that folder: only the parent makes
    // and checks it.
    const QString scratchName = QStringLiteral("store-death-scratch-");
    // True only in a child, which inherits the TMPDIR set below and so has the scratch name in its
    // temporary path. The parent reads this before changing the variable.
    const bool child = QDir::tempPath().contains(scratchName);
    std::optional<QTemporaryDir> scratch;
    // Null when the variable was not set, which differs from set but empty; the restoring step
    // below relies on that.
    const QByteArray temporary = qgetenv("TMPDIR");
    if (!child) {
        scratch.emplace(QDir::tempPath() + QLatin1Char('/') + scratchName + QStringLiteral("XXXXXX"));
        ASSERT_TRUE(scratch->isValid());
        qputenv("TMPDIR", QFile::encodeName(scratch->path()));
    }
    // A's `bs` names `a` on B as its inverse, but B has only `x`. The last argument is matched
    // against what the child writes to stderr before it dies.
    EXPECT_DEATH(
        {
            ManagedObjectModel model;
            model.entity(QStringLiteral("A")).toMany(QStringLiteral("bs"), QStringLiteral("B"), QStringLiteral("a"));
            model.entity(QStringLiteral("B")).attribute(QStringLiteral("x"), AttributeType::String);
            model.finish();
        },
        "no matching inverse");
    EXPECT_DEATH(
        {
            ManagedObjectModel model;
            model.entity(QStringLiteral("A")).attribute(QStringLiteral("x\"; DROP"), AttributeType::String);
            model.finish();
        },
        "not a plain identifier");
    // In a child `scratch` is empty, so the code below must not run there.
    if (child)
        return;
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
    // Hidden entries count too, while `.` and `..` are left out because they would make every
    // folder look non-empty. The folder itself lasts until `scratch` goes out of scope.
    const QStringList left = QDir(scratch->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty()) << "left behind: " << qPrintable(left.join(QStringLiteral(", ")));
}
