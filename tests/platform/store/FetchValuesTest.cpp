#include "StoreFixture.h"

#include "platform/store/FetchRequest.h"

#include <QStringList>
#include <QTimeZone>

using namespace platform;

namespace fetchvaluestest {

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
                context->performAndWait([&, &name = name] {
                    for (const QString &key : attributes)
                        EXPECT_EQ(got.value(key), expected.value(key)) << situation << ": " << name << " #" << i << " " << qPrintable(key);
                });
            }
        }
    }
};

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

TEST_F(FetchValuesTest, FetchOfLoadedObjectsAnswersAsAFreshContext)
{
    // Shelves share the books' primary keys (both tables count from 1): lookups must keep the
    // tables apart.
    for (const char *name : {"Øverst", "Nederst"})
        main->insertNewObject(QStringLiteral("Shelf"))->setValue(QStringLiteral("name"), QString::fromUtf8(name));
    ASSERT_TRUE(main->save());

    // `context` (holding objects) and a context that holds none answer every request alike; a
    // second fetch in `context` gives the instances of its first.
    const auto expectAsFresh = [&](const std::shared_ptr<ManagedObjectContext> &context, const char *situation) {
        auto fresh = ManagedObjectContext::create(ConcurrencyType::MainQueue);
        fresh->setPersistentStoreCoordinator(coordinator);
        auto all = requests();
        all.emplace_back("shelves", FetchRequest(QStringLiteral("Shelf")));
        for (const auto &[name, request] : all) {
            const auto got = context->fetch(request);
            const auto expected = fresh->fetch(request);
            ASSERT_TRUE(got && expected) << situation << ": " << name;
            ASSERT_EQ(got->size(), expected->size()) << situation << ": " << name;
            const auto again = context->fetch(request);
            for (size_t i = 0; i < got->size(); ++i) {
                const ManagedObject &object = *(*got)[i];
                EXPECT_EQ(object.objectID(), (*expected)[i]->objectID()) << situation << ": " << name << " #" << i;
                EXPECT_EQ(object.entity(), (*expected)[i]->entity()) << situation << ": " << name << " #" << i;
                EXPECT_EQ((*got)[i], (*again)[i]) << situation << ": " << name << " #" << i;
                for (const QString &key : request.entityName == QStringLiteral("Shelf") ? QStringList{QStringLiteral("name")} : attributes)
                    EXPECT_EQ(object.value(key), (*expected)[i]->value(key)) << situation << ": " << name << " #" << i << " " << qPrintable(key);
            }
        }
    };
    expectAsFresh(main, "loaded by their save");

    // Rows changed, deleted and added by another context's save: main's copies are stale or gone.
    auto other = ManagedObjectContext::create(ConcurrencyType::MainQueue);
    other->setPersistentStoreCoordinator(coordinator);
    for (const auto &object : other->execute(FetchRequest(QStringLiteral("Novel"))))
        object->setValue(QStringLiteral("pages"), 999);
    FetchRequest atlas(QStringLiteral("Book"));
    atlas.predicate = Predicate::equal(QStringLiteral("title"), QStringLiteral("Atlas"));
    other->deleteObject(other->execute(atlas).front());
    book(other, QStringLiteral("Manual"), QStringLiteral("Elektrisk anlegg"), 120);
    ASSERT_TRUE(other->save());
    expectAsFresh(main, "stale copies");

    // An object inserted and deleted again before a save leaves the context.
    main->deleteObject(book(main, QStringLiteral("Novel"), QStringLiteral("Victoria"), 90));
    EXPECT_FALSE(main->hasChanges());
    expectAsFresh(main, "inserted and deleted unsaved");

    // A child's insert and delete, saved through main.
    auto child = this->child();
    child->performAndWait([&] {
        book(child, QStringLiteral("Novel"), QStringLiteral("Pan"), 500);
        FetchRequest manuals(QStringLiteral("Manual"));
        child->deleteObject(child->execute(manuals).front());
        ASSERT_TRUE(child->save());
    });
    ASSERT_TRUE(main->save());
    expectAsFresh(main, "a child's changes saved");

    // Rows changed and deleted over a second connection, then rows deleted by a batch: the store
    // tells of them, not what an earlier fetch found.
    {
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE \"Book\" SET \"pages\" = 7, _version = _version + 1 WHERE \"title\" = 'Reparasjon'");
        db.exec("DELETE FROM \"Book\" WHERE \"title\" = 'Sult'");
    }
    expectAsFresh(main, "rows written over another connection");
    FetchRequest pan(QStringLiteral("Book"));
    pan.predicate = Predicate::equal(QStringLiteral("title"), QStringLiteral("Pan"));
    ASSERT_EQ(main->execute(BatchDeleteRequest(pan)), 1);
    expectAsFresh(main, "a batch delete");

    // Forgotten and loaded anew.
    main->reset();
    expectAsFresh(main, "after a reset");
}

} // namespace fetchvaluestest
