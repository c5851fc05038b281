/*
 * Exercises contexts on top of a SQLite store: changes made in a child context go to its parent
 * `main` on the child's save, and into the database only when `main` saves. The tests look at both
 * stages, using the contexts for what is pending and rowCount() for what is stored. Work on a
 * child goes through perform() or performAndWait(), and objects are carried between contexts by
 * ObjectID and not by pointer. The rest covers failed saves, relationships, batch deletes and the
 * order in which a private queue runs its blocks.
 */
#include "StoreFixture.h"

#include "platform/store/FetchRequest.h"

#include "platform/dispatch/Semaphore.h"

#include <SQLiteCpp/Database.h>

#include <QThread>

#include <atomic>
#include <thread>

using namespace platform;

TEST_F(StoreTest, ChildSaveReachesTheStoreOnlyWithTheParentSave)
{
    auto context = child();
    ObjectID id;
    context->performAndWait([&] {
        auto shelf = context->insertNewObject(QStringLiteral("Shelf"));
        shelf->setValue(QStringLiteral("name"), QStringLiteral("Nord"));
        auto novel = book(context, QStringLiteral("Novel"), QStringLiteral("Sult"));
        shelf->addObject(QStringLiteral("books"), novel);
        id = novel->objectID();
        ASSERT_TRUE(context->save());
        EXPECT_FALSE(context->hasChanges());
    });
    // The child's save has only moved the changes up one level: `main` now has something to save
    // and the table is still empty.
    EXPECT_TRUE(main->hasChanges());
    EXPECT_EQ(rowCount(QStringLiteral("Book")), 0);

    // One identity in every context, one instance per context.
    auto inMain = main->existingObject(id);
    ASSERT_TRUE(inMain);
    // The fetch finds the novel although no row exists yet, so pending inserts take part in
    // fetches, and it returns the very instance that existingObject() gave.
    EXPECT_EQ(inMain, main->execute(FetchRequest(QStringLiteral("Novel"))).front());
    EXPECT_EQ(inMain->object(QStringLiteral("shelf"))->stringValue(QStringLiteral("name")), QStringLiteral("Nord"));
    std::shared_ptr<ManagedObject> inChild;
    context->performAndWait([&] { inChild = context->existingObject(id); });
    EXPECT_NE(inMain, inChild);
    EXPECT_EQ(inMain->objectID(), inChild->objectID());

    ASSERT_TRUE(main->save());
    EXPECT_EQ(rowCount(QStringLiteral("Book")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("Shelf")), 1);
}

// New objects that nothing outside the child holds any more go to the parent without a copy; those
// still held stay the child's. Either way each context sees its own instance, with the same values
// and relationships, and the child goes on working after its save.
TEST_F(StoreTest, AChildsNewObjectsReachTheParentWhetherOrNotTheChildStillHoldsThem)
{
    auto context = child();
    ObjectID shelfID, heldID;
    std::shared_ptr<ManagedObject> held;
    context->performAndWait([&] {
        auto shelf = context->insertNewObject(QStringLiteral("Shelf"));
        shelf->setValue(QStringLiteral("name"), QStringLiteral("Nord"));
        shelf->addObject(QStringLiteral("books"), book(context, QStringLiteral("Novel"), QStringLiteral("A"), 1));
        shelf->addObject(QStringLiteral("books"), book(context, QStringLiteral("Manual"), QStringLiteral("B"), 2));
        held = book(context, QStringLiteral("Novel"), QStringLiteral("C"), 3);
        held->setObject(QStringLiteral("shelf"), shelf);
        shelfID = shelf->objectID();
        heldID = held->objectID();
    });
    // Saving in a block of its own is deliberate. The local handles to the shelf and to books A
    // and B went with the first block, so only C is still held from outside when the save runs.
    context->performAndWait([&] { ASSERT_TRUE(context->save()); });

    // The shelf and its three books.
    EXPECT_EQ(main->insertedObjects().size(), 4u);
    for (const auto &object : main->insertedObjects())
        EXPECT_EQ(object->managedObjectContext(), main);
    auto shelf = main->existingObject(shelfID);
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->stringValue(QStringLiteral("name")), QStringLiteral("Nord"));
    auto books = titles(shelf->objects(QStringLiteral("books")));
    books.sort();
    EXPECT_EQ(books, QStringList({"A", "B", "C"}));
    // The child keeps the instance that the test holds, and `main` has another one under the same
    // ID.
    EXPECT_NE(main->existingObject(heldID), held);
    EXPECT_EQ(held->managedObjectContext(), context);

    context->performAndWait([&] {
        EXPECT_FALSE(context->hasChanges());
        auto inChild = context->existingObject(shelfID);
        ASSERT_TRUE(inChild);
        EXPECT_NE(inChild, shelf);
        EXPECT_EQ(inChild->objects(QStringLiteral("books")).size(), 3u);
        FetchRequest request(QStringLiteral("Book"));
        request.sortDescriptors = {{QStringLiteral("title"), true}};
        const auto fetched = context->execute(request);
        EXPECT_EQ(titles(fetched), QStringList({"A", "B", "C"}));
        for (const auto &object : fetched)
            EXPECT_EQ(object->managedObjectContext(), context);
        // Sorted by title, the front is A. The second save must carry changes to both sorts of
        // object: A was handed over and is now A2 with its 1 page, while C was held and goes from
        // 3 pages to 30.
        fetched.front()->setValue(QStringLiteral("title"), QStringLiteral("A2"));
        held->setValue(QStringLiteral("pages"), 30);
        ASSERT_TRUE(context->save());
    });
    ASSERT_TRUE(main->save());
    EXPECT_EQ(rowCount(QStringLiteral("Shelf"), QStringLiteral("name = 'Nord'")), 1);
    // The relationship is stored in the book's row as the key of its shelf.
    EXPECT_EQ(rowCount(QStringLiteral("Book"), QStringLiteral("shelf = %1").arg(shelfID.pk)), 3);
    EXPECT_EQ(rowCount(QStringLiteral("Book"), QStringLiteral("title = 'A2' AND pages = 1")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("Book"), QStringLiteral("title = 'C' AND pages = 30")), 1);
}

// An object keeps counting as changed until the save, and counts again from its next change on.
TEST_F(StoreTest, EachChangeAfterASaveCountsAgainAndADeletedObjectStaysDeleted)
{
    std::vector<ObjectsDidChange> told;
    main->addObjectsDidChangeObserver([&](const ObjectsDidChange &changes) { told.push_back(changes); });
    auto novel = book(main, QStringLiteral("Novel"), QStringLiteral("A"), 1);
    novel->setValue(QStringLiteral("pages"), 2);
    ASSERT_TRUE(main->save());
    // Two rounds, because the changed state has to start afresh after each save and not just once.
    // The prices become 30 and 40, and two changes to one object in a round still give a single ID
    // in the notification.
    for (const int pages : {3, 4}) {
        novel->setValue(QStringLiteral("pages"), pages);
        novel->setValue(QStringLiteral("price"), 10.0 * pages);
        EXPECT_TRUE(novel->isUpdated()) << pages;
        ASSERT_TRUE(main->save());
        EXPECT_EQ(rowCount(QStringLiteral("Book"), QStringLiteral("pages = %1 AND price = %2").arg(pages).arg(10 * pages)), 1);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().updated, std::vector<ObjectID>{novel->objectID()}) << pages;
    }

    main->deleteObject(novel);
    // Setting a value after the deletion must not turn the object back into an updated one, or the
    // save would have a row to write again.
    novel->setValue(QStringLiteral("pages"), 5);
    EXPECT_TRUE(novel->isDeleted());
    EXPECT_FALSE(novel->isUpdated());
    ASSERT_TRUE(main->save());
    EXPECT_EQ(rowCount(QStringLiteral("Book")), 0);
}

TEST_F(StoreTest, AFailedParentSaveWritesNothingAndKeepsTheChanges)
{
    book(main, QStringLiteral("Novel"), QStringLiteral("ok"));
    auto shelf = main->insertNewObject(QStringLiteral("Shelf"));
    shelf->setValue(QStringLiteral("name"), QStringLiteral("Syd"));
    {
        // Another connection makes every insert of a shelf fail.
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
        // The trigger is stored in the database file, so it also applies to the connection that
        // the store uses. It refuses shelves only; the book on its own could have been written.
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON \"Shelf\" BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    }
    StoreError error;
    EXPECT_FALSE(main->save(&error));
    EXPECT_EQ(error.kind, StoreError::Kind::Sqlite);
    EXPECT_TRUE(error.message.contains(QStringLiteral("disk says no")));
    EXPECT_EQ(rowCount(QStringLiteral("Book")), 0); // one transaction: the book was not written either
    // The changes stay pending after the failure, so they are not lost with the transaction.
    EXPECT_TRUE(main->hasChanges());
}

TEST_F(StoreTest, RequiredValuesFailValidation)
{
    main->insertNewObject(QStringLiteral("Shelf")); // no name
    StoreError error;
    EXPECT_FALSE(main->save(&error));
    // The missing name is reported as Validation and not as Sqlite, with the attribute named in
    // the message.
    EXPECT_EQ(error.kind, StoreError::Kind::Validation);
    EXPECT_TRUE(error.message.contains(QStringLiteral("name")));
    EXPECT_EQ(rowCount(QStringLiteral("Shelf")), 0);
}

TEST_F(StoreTest, CascadeDeletesFollowToManyRelationships)
{
    auto shelf = main->insertNewObject(QStringLiteral("Shelf"));
    shelf->setValue(QStringLiteral("name"), QStringLiteral("Vest"));
    shelf->addObject(QStringLiteral("books"), book(main, QStringLiteral("Novel"), QStringLiteral("A")));
    shelf->addObject(QStringLiteral("books"), book(main, QStringLiteral("Manual"), QStringLiteral("B")));
    auto loose = book(main, QStringLiteral("Novel"), QStringLiteral("C"));
    // Saved first, so that the child finds the shelf and its books as stored objects and the
    // deletion has rows to remove.
    ASSERT_TRUE(main->save());

    auto context = child();
    context->performAndWait([&] {
        auto shelves = context->execute(FetchRequest(QStringLiteral("Shelf")));
        ASSERT_EQ(shelves.size(), 1u);
        EXPECT_EQ(shelves.front()->objects(QStringLiteral("books")).size(), 2u);
        context->deleteObject(shelves.front());
        EXPECT_TRUE(context->save());
    });
    // After the child's save `main` already sees the cascade, before its own save: A and B went
    // with their shelf, and C, which stood on none, remains.
    EXPECT_EQ(titles(main->execute(FetchRequest(QStringLiteral("Book")))), QStringList{"C"});
    ASSERT_TRUE(main->save());
    EXPECT_EQ(rowCount(QStringLiteral("Book")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("Shelf")), 0);
}

TEST_F(StoreTest, ToManyFollowsChangesOfTheInverse)
{
    auto east = main->insertNewObject(QStringLiteral("Shelf"));
    east->setValue(QStringLiteral("name"), QStringLiteral("Øst"));
    auto west = main->insertNewObject(QStringLiteral("Shelf"));
    west->setValue(QStringLiteral("name"), QStringLiteral("Vest"));
    auto a = book(main, QStringLiteral("Novel"), QStringLiteral("A"));
    east->addObject(QStringLiteral("books"), a);
    east->addObject(QStringLiteral("books"), a); // twice changes nothing
    ASSERT_TRUE(main->save());
    EXPECT_EQ(titles(east->objects(QStringLiteral("books"))), QStringList{"A"});

    // A book has one shelf, so adding it to `west` takes it off `east` without a call on `east`.
    // Deleting the book then empties the list on `west` in the same way.
    west->addObject(QStringLiteral("books"), a);
    EXPECT_TRUE(east->objects(QStringLiteral("books")).empty());
    EXPECT_EQ(titles(west->objects(QStringLiteral("books"))), QStringList{"A"});
    main->deleteObject(a);
    EXPECT_TRUE(west->objects(QStringLiteral("books")).empty());
}

TEST_F(StoreTest, BatchDeleteActsOnTheStoreAndLeavesLoadedObjectsAlone)
{
    auto shelf = main->insertNewObject(QStringLiteral("Shelf"));
    shelf->setValue(QStringLiteral("name"), QStringLiteral("Vest"));
    auto a = book(main, QStringLiteral("Novel"), QStringLiteral("A"));
    a->setObject(QStringLiteral("shelf"), shelf);
    book(main, QStringLiteral("Manual"), QStringLiteral("B"));
    book(main, QStringLiteral("Novel"), QStringLiteral("C"));
    ASSERT_TRUE(main->save());

    FetchRequest novels(QStringLiteral("Novel"));
    novels.predicate = Predicate::notIn(QStringLiteral("title"), {QStringLiteral("C")});
    // Two novels are stored, A and C, and the predicate spares C. B is a Manual and outside the
    // request, so one row goes and two of the three remain.
    EXPECT_EQ(main->execute(BatchDeleteRequest(novels)), 1);
    EXPECT_EQ(rowCount(QStringLiteral("Book")), 2);
    EXPECT_EQ(a->stringValue(QStringLiteral("title")), QStringLiteral("A")); // not told

    FetchRequest shelves(QStringLiteral("Shelf"));
    EXPECT_EQ(main->execute(BatchDeleteRequest(shelves)), 1);
    // The result counts the rows removed, so repeating the request on the emptied table gives 0
    // and is not an error.
    EXPECT_EQ(main->execute(BatchDeleteRequest(shelves)), 0);

    // `main` still holds its loaded objects, so the store's real contents are read through a new
    // context tied directly to the coordinator.
    auto fresh = ManagedObjectContext::create(ConcurrencyType::MainQueue);
    fresh->setPersistentStoreCoordinator(coordinator);
    FetchRequest all(QStringLiteral("Book"));
    all.sortDescriptors = {{QStringLiteral("title"), true}};
    EXPECT_EQ(titles(fresh->execute(all)), QStringList({"B", "C"}));
}

TEST_F(StoreTest, PrivateQueueRunsBlocksInOrderOffTheMainThread)
{
    auto context = child();
    std::vector<int> order;
    std::atomic_bool offMain{true};
    for (int i = 0; i < 20; ++i) {
        context->perform([&, i] {
            offMain = offMain && QThread::currentThread() != qApp->thread();
            order.push_back(i);
        });
    }
    // An empty block as a barrier: it gets its turn after the 20 queued ones, so when it returns
    // `order` is complete. The vector needs no lock because the queue runs one block at a time.
    context->performAndWait([] {});
    ASSERT_EQ(order.size(), 20u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_TRUE(offMain);

    // performAndWait inside the queue runs at once instead of waiting for itself.
    bool nested = false;
    context->performAndWait([&] { context->performAndWait([&] { nested = true; }); });
    EXPECT_TRUE(nested);
}

TEST_F(StoreTest, PerformAndWaitTakesTheTurnOfAnIdleQueueAndWaitsBehindABusyOne)
{
    auto context = child();
    std::vector<int> order;
    QThread *ranOn = nullptr;
    context->performAndWait([&] {
        ranOn = QThread::currentThread();
        // Added while the caller holds the queue's turn: it runs after, on the pool.
        context->perform([&] { order.push_back(2); });
        order.push_back(1);
    });
    // With the queue idle, the block ran on the calling thread itself and not on a pool thread.
    EXPECT_EQ(ranOn, QThread::currentThread());
    // Block 2 was queued during the first call, so this one has to wait for it. That gives 1, 2, 3
    // although 1 and 3 run on the caller's thread and 2 does not.
    context->performAndWait([&] { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // Behind a block that runs elsewhere, the caller waits for its turn.
    Semaphore started(0), release(0);
    context->perform([&] {
        started.signal();
        release.wait();
        order.push_back(4);
    });
    // Makes sure that the block is running and holds the turn before the other thread asks for it.
    // From then on 4 comes before 5, whether or not the waiter has reached its call when `release`
    // is signalled.
    started.wait();
    std::thread waiter([&] { context->performAndWait([&] { order.push_back(5); }); });
    release.signal();
    waiter.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(StoreTest, TwoChildrenSavingDifferentAttributesBothKeepTheirChange)
{
    auto novel = book(main, QStringLiteral("Novel"), QStringLiteral("A"), 10);
    ASSERT_TRUE(main->save());
    const ObjectID id = novel->objectID();
    auto first = child();
    auto second = child();
    // Both children load the novel and change it before either saves, so the second still has the
    // old 10 pages when the first one's 11 reaches `main`.
    first->performAndWait([&] { first->existingObject(id)->setValue(QStringLiteral("pages"), 11); });
    second->performAndWait([&] { second->existingObject(id)->setValue(QStringLiteral("title"), QStringLiteral("B")); });
    first->performAndWait([&] { ASSERT_TRUE(first->save()); });
    second->performAndWait([&] { ASSERT_TRUE(second->save()); });
    ASSERT_TRUE(main->save());
    // The second save passes on its changed title only; had it written the whole object, pages
    // would be back at 10.
    EXPECT_EQ(rowCount(QStringLiteral("Book"), QStringLiteral("title = 'B' AND pages = 11")), 1);
}
