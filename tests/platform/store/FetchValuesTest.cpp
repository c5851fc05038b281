#include "StoreFixture.h"

#include "platform/store/FetchRequest.h"

#include <QStringList>
#include <QTimeZone>

using namespace platform;

namespace {

const QStringList attributes = {QStringLiteral("title"), QStringLiteral("pages"), QStringLiteral("price"),
                                QStringLiteral("lent"),  QStringLiteral("published"), QStringLiteral("cover"),
                                QStringLiteral("tags")};

// The requests a values fetch must answer as fetch() does: whole tables and sub-entities, sorted,
// limited, narrowed by an equality and by a pattern.
std::vector<std::pair<const char *, FetchRequest>> requests()
{
    std::vector<std::pair<const char *, FetchRequest>> out;
    FetchRequest all(QStringLiteral("Book"));
    all.sortDescriptors = {{QStringLiteral("title"), true}};
    out.emplace_back("all books by title", all);
    FetchRequest longest(QStringLiteral("Book"));
    longest.sortDescriptors = {{QStringLiteral("pages"), false}};
    longest.fetchLimit = 2;
    out.emplace_back("the two longest", longest);
    FetchRequest novels(QStringLiteral("Novel"));
    novels.sortDescriptors = {{QStringLiteral("title"), false}};
    out.emplace_back("novels", novels);
    FetchRequest one(QStringLiteral("Book"));
    one.predicate = Predicate::equal(QStringLiteral("title"), QStringLiteral("Sult"));
    out.emplace_back("one title", one);
    FetchRequest like(QStringLiteral("Book"));
    like.predicate = Predicate::like(QStringLiteral("title"), QStringLiteral("*e*"));
    like.sortDescriptors = {{QStringLiteral("published"), false}};
    like.fetchLimit = 1;
    out.emplace_back("newest with an e", like);
    return out;
}

class FetchValuesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        const QDateTime start(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
        int n = 0;
        for (const auto &[entity, title] : {std::pair{"Novel", "Sult"}, {"Manual", "Vedlikehold"}, {"Novel", "Markens grøde"},
                                           {"Book", "Atlas"}, {"Manual", "Reparasjon"}}) {
            auto object = book(main, QString::fromLatin1(entity), QString::fromUtf8(title), 100 + 37 * n % 5);
            object->setValue(QStringLiteral("cover"), QByteArray(3000 + n, char('a' + n)));
            object->setValue(QStringLiteral("published"), start.addDays(n));
            object->setValue(QStringLiteral("price"), 9.5 * n);
            ++n;
        }
        ASSERT_TRUE(main->save());
    }

    // Every request answered by `context` with fetchValues() first (it must not disturb what
    // fetch() then sees) and fetch(): the same objects in the same order, value for value.
    void expectSameAnswers(const std::shared_ptr<ManagedObjectContext> &context, const char *situation)
    {
        for (const auto &[name, request] : requests()) {
            std::optional<std::vector<FetchedValues>> values;
            std::optional<std::vector<std::shared_ptr<ManagedObject>>> objects;
            context->performAndWait([&, &request = request] {
                values = context->fetchValues(request);
                objects = context->fetch(request);
            });
            ASSERT_TRUE(values && objects) << situation << ": " << name;
            ASSERT_EQ(values->size(), objects->size()) << situation << ": " << name;
            for (size_t i = 0; i < values->size(); ++i) {
                const FetchedValues &got = (*values)[i];
                const ManagedObject &expected = *(*objects)[i];
                EXPECT_EQ(got.entity, expected.entity()) << situation << ": " << name << " #" << i;
                context->performAndWait([&] {
                    for (const QString &key : attributes)
                        EXPECT_EQ(got.value(key), expected.value(key)) << situation << ": " << name << " #" << i << " " << qPrintable(key);
                });
            }
        }
    }
};

} // namespace

TEST_F(FetchValuesTest, AnswersAsFetchDoesWhateverTheContextHolds)
{
    // Nothing loaded: values come from the store alone, and no object is registered for them.
    main->reset();
    expectSameAnswers(main, "nothing loaded");
    // (fetch() in the helper registered them; a fresh context shows that fetchValues does not.)
    auto fresh = ManagedObjectContext::create(ConcurrencyType::MainQueue);
    fresh->setPersistentStoreCoordinator(coordinator);
    ASSERT_TRUE(fresh->fetchValues(FetchRequest(QStringLiteral("Book"))));
    EXPECT_TRUE(fresh->registeredObjects().empty());

    // Everything loaded, then rows changed by another context's save: the loaded copies are stale.
    expectSameAnswers(main, "all loaded");
    auto other = ManagedObjectContext::create(ConcurrencyType::MainQueue);
    other->setPersistentStoreCoordinator(coordinator);
    for (const auto &object : other->execute(FetchRequest(QStringLiteral("Novel")))) {
        object->setValue(QStringLiteral("pages"), 999);
        object->setValue(QStringLiteral("cover"), QByteArray("ny"));
    }
    ASSERT_TRUE(other->save());
    expectSameAnswers(main, "stale copies");

    // Unsaved changes in a parent: an insert, an update that moves a book in the order and out of
    // a match, and a delete.
    auto child = this->child();
    book(main, QStringLiteral("Novel"), QStringLiteral("Pan"), 500);
    FetchRequest sult(QStringLiteral("Book"));
    sult.predicate = Predicate::equal(QStringLiteral("title"), QStringLiteral("Sult"));
    main->execute(sult).front()->setValue(QStringLiteral("title"), QStringLiteral("Sulten"));
    FetchRequest atlas(QStringLiteral("Book"));
    atlas.predicate = Predicate::equal(QStringLiteral("title"), QStringLiteral("Atlas"));
    main->deleteObject(main->execute(atlas).front());
    expectSameAnswers(child, "changes in the parent");
    expectSameAnswers(main, "changes of its own");
}

TEST_F(FetchValuesTest, ErrorsAreThoseOfFetch)
{
    StoreError error;
    EXPECT_FALSE(main->fetchValues(FetchRequest(QStringLiteral("Magazine")), &error));
    EXPECT_EQ(error.kind, StoreError::Kind::UnknownProperty);
    FetchRequest request(QStringLiteral("Book"));
    request.predicate = Predicate::equal(QStringLiteral("genre"), QStringLiteral("x")); // only on the sub-entities
    error = {};
    EXPECT_FALSE(main->fetchValues(request, &error));
    EXPECT_EQ(error.kind, StoreError::Kind::UnknownProperty);
    FetchedValues values;
    EXPECT_FALSE(values.value(QStringLiteral("title")).isValid());
}
