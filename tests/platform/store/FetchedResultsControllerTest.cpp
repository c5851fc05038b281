/*
 * Checks that a results controller keeps its sorted list in step with saves and tells its delegate
 * of each change. A recording delegate turns every callback into a line of text, so one list
 * comparison covers the kind, the rows and the order of the calls. The changes come first from a
 * child context's save and then from saves of main itself, with the log cleared between rounds.
 */
#include "StoreFixture.h"

#include "platform/store/FetchedResultsController.h"

using namespace platform;

namespace {

class Recorder : public FetchedResultsControllerDelegate {
public:
    void controllerWillChangeContent(FetchedResultsController &) override { log << QStringLiteral("will"); }
    void controllerDidChangeObject(FetchedResultsController &, const std::shared_ptr<ManagedObject> &object,
                                   std::optional<IndexPath> from, FetchedResultsChangeType type,
                                   std::optional<IndexPath> to) override
    {
        // Indexed by the numeric value of the change type, so the words must stand in the order of
        // the enumerators.
        static const char *names[] = {"insert", "delete", "move", "update"};
        log << QStringLiteral("%1 %2 %3 %4")
                   .arg(QString::fromLatin1(names[int(type)]), object->stringValue(QStringLiteral("title")),
                        from ? QString::number(from->row) : QStringLiteral("-"),
                        to ? QString::number(to->row) : QStringLiteral("-"));
    }
    void controllerDidChangeContent(FetchedResultsController &) override { log << QStringLiteral("did"); }
    QStringList log;
};

} // namespace

TEST_F(StoreTest, FetchedResultsFollowChildSaves)
{
    book(main, QStringLiteral("Novel"), QStringLiteral("B"));
    book(main, QStringLiteral("Manual"), QStringLiteral("D"));
    book(main, QStringLiteral("Novel"), QStringLiteral("F"));
    ASSERT_TRUE(main->save());

    FetchRequest request(QStringLiteral("Book"));
    request.sortDescriptors = {{QStringLiteral("title"), true}};
    FetchedResultsController controller(request, main);
    Recorder recorder;
    controller.setDelegate(&recorder);
    ASSERT_TRUE(controller.performFetch());
    EXPECT_EQ(titles(controller.fetchedObjects()), QStringList({"B", "D", "F"}));

    // A child inserts A, renames B to H and F to G (both change places) and deletes D.
    auto context = child();
    // The block captures the test's locals by reference, and the log is read only after the wait
    // below has seen "did", the last call of a round.
    context->perform([&] {
        book(context, QStringLiteral("Novel"), QStringLiteral("A"));
        FetchRequest all(QStringLiteral("Book"));
        for (const auto &object : context->execute(all)) {
            const QString title = object->stringValue(QStringLiteral("title"));
            if (title == QLatin1String("F"))
                object->setValue(QStringLiteral("title"), QStringLiteral("G"));
            else if (title == QLatin1String("B"))
                object->setValue(QStringLiteral("title"), QStringLiteral("H"));
            else if (title == QLatin1String("D"))
                context->deleteObject(object);
        }
        context->save();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.log.contains(QStringLiteral("did")); }));
    // "From" rows count in the old list and "to" rows in the new one. B, D, F becomes A, G, H: D
    // leaves old row 1, A enters new row 0, F as G goes from 2 to 1, and B as H from 0 to 2.
    EXPECT_EQ(recorder.log, QStringList({"will", "delete D 1 -", "insert A - 0", "move G 2 1", "move H 0 2", "did"}));
    EXPECT_EQ(titles(controller.fetchedObjects()), QStringList({"A", "G", "H"}));

    // A change that keeps the order is an update in place.
    recorder.log.clear();
    controller.fetchedObjects()[1]->setValue(QStringLiteral("pages"), 300);
    ASSERT_TRUE(main->save());
    // There is no wait here: for a save of main, the delegate must have been called by the time
    // save() returns.
    EXPECT_EQ(recorder.log, QStringList({"will", "update G 1 -", "did"}));
    EXPECT_EQ(controller.indexPathForObject(controller.fetchedObjects()[1])->row, 1);

    // Changes to another entity do not disturb it.
    recorder.log.clear();
    auto shelf = main->insertNewObject(QStringLiteral("Shelf"));
    shelf->setValue(QStringLiteral("name"), QStringLiteral("Vest"));
    ASSERT_TRUE(main->save());
    EXPECT_TRUE(recorder.log.isEmpty());
}
