/*
 * Checks that a store file written under an older model opens under the current one with its rows,
 * sub-entity and relationship intact. The test writes a shelf and a novel with the older model,
 * closes the store, reopens the same file and reads them back through the current model. It then
 * inserts an object of an entity the older model lacked.
 */
#include "StoreFixture.h"

#include "platform/store/FetchRequest.h"

using namespace platform;

namespace {

// The library model as an older version knew it: no prices, no manuals, no shelves' positions.
std::shared_ptr<ManagedObjectModel> olderLibraryModel()
{
    auto model = std::make_shared<ManagedObjectModel>();
    // The relationship names Book before that entity is declared, so finish() has to come after
    // the last declaration.
    model->entity(QStringLiteral("Shelf"))
        .attribute(QStringLiteral("name"), AttributeType::String, false)
        .toMany(QStringLiteral("books"), QStringLiteral("Book"), QStringLiteral("shelf"), DeleteRule::Cascade);
    model->entity(QStringLiteral("Book"))
        .attribute(QStringLiteral("title"), AttributeType::String)
        .attribute(QStringLiteral("pages"), AttributeType::Integer)
        .toOne(QStringLiteral("shelf"), QStringLiteral("Shelf"), QStringLiteral("books"));
    model->entity(QStringLiteral("Novel"), QStringLiteral("Book")).attribute(QStringLiteral("genre"), AttributeType::String);
    model->finish();
    return model;
}

} // namespace

TEST_F(StoreTest, AStoreOfAnOlderModelOpensAndKeepsItsData)
{
    // Close and remove the file first, so that the older model starts on an empty path and not on
    // tables made for the current model.
    coordinator->close();
    QFile::remove(path());
    open(olderLibraryModel());
    auto shelf = main->insertNewObject(QStringLiteral("Shelf"));
    shelf->setValue(QStringLiteral("name"), QStringLiteral("Vest"));
    auto novel = book(main, QStringLiteral("Novel"), QStringLiteral("Sult"), 220);
    novel->setValue(QStringLiteral("genre"), QStringLiteral("roman"));
    novel->setObject(QStringLiteral("shelf"), shelf);
    ASSERT_TRUE(main->save());
    coordinator->close();

    open(); // the current model
    auto books = main->execute(FetchRequest(QStringLiteral("Book")));
    ASSERT_EQ(books.size(), 1u);
    // Asking for Book must still give the row back as the Novel it was saved as.
    EXPECT_EQ(books[0]->entity()->name(), QStringLiteral("Novel"));
    EXPECT_EQ(books[0]->stringValue(QStringLiteral("genre")), QStringLiteral("roman"));
    EXPECT_EQ(books[0]->value(QStringLiteral("pages")).toInt(), 220);
    EXPECT_EQ(books[0]->value(QStringLiteral("lent")), QVariant(false)); // the added attribute's default
    // Unlike "lent", this added attribute has no default, so an old row reads as unset and not as
    // 0.
    EXPECT_FALSE(books[0]->value(QStringLiteral("price")).isValid());
    EXPECT_EQ(books[0]->object(QStringLiteral("shelf"))->stringValue(QStringLiteral("name")), QStringLiteral("Vest"));

    // New keys continue after the old ones, and the added entity is usable.
    auto manual = book(main, QStringLiteral("Manual"), QStringLiteral("Bruksanvisning"));
    manual->setValue(QStringLiteral("price"), 49.0);
    ASSERT_TRUE(main->save());
    // Both objects are rows of the Book table, as the count of 2 below shows, so a key that
    // started over could collide with the migrated row.
    EXPECT_GT(manual->objectID().pk, books[0]->objectID().pk);
    EXPECT_EQ(rowCount(QStringLiteral("Book")), 2);
}
