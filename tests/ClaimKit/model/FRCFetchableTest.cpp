/*
 * Checks that a list's data source, which supplies just a context and a place to keep a
 * controller, gets one that covers car and travel risks in product number order and follows later
 * imports. The initialize call builds the controller, performs the fetch, hands the controller
 * over through the setter and makes the source its delegate. From then on a save of the main
 * context reaches the source as a content change.
 */
#include "ModelFixture.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/FRCFetchable.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"

using namespace ck;

namespace {

// A table data source as the insurance list has one.
class RiscsDataSource : public FRCFetchable {
public:
    explicit RiscsDataSource(ContextPtr context) : m_context(std::move(context)) {}
    std::shared_ptr<platform::FetchedResultsController> fetchedResultsController() const override { return m_controller; }
    void setFetchedResultsController(std::shared_ptr<platform::FetchedResultsController> controller) override
    {
        m_controller = std::move(controller);
    }
    ContextPtr managedObjectContext() const override { return m_context; }
    void controllerDidChangeContent(platform::FetchedResultsController &) override { ++changes; }

    // How many notifications one save brings is not fixed, so the test asks for at least one.
    int changes = 0;

private:
    ContextPtr m_context;
    std::shared_ptr<platform::FetchedResultsController> m_controller;
};

} // namespace

TEST_F(ModelTest, DataSourceControllerCoversCarAndTravelRisksInProductOrder)
{
    auto insurance = Insurance::create(mainContext());
    insurance->setValue(QStringLiteral("insuranceDescription"), QStringLiteral("Pakke"));
    auto car = CIRisc::create(mainContext());
    EXPECT_EQ(car->entity()->name(), QStringLiteral("CIRisc"));
    EXPECT_TRUE(car->isInserted());
    car->setValue(QStringLiteral("riscNumber"), QStringLiteral("1"));
    car->setValue(QStringLiteral("productRiscNumber"), QStringLiteral("1465"));
    insurance->addRisc(car);
    // Made after the car risk but given the lower product number, 1270 against 1465, so that
    // creation order and product order differ.
    auto travel = TIRisc::newOrExistingRiscWith(QStringLiteral("2"), insurance, mainContext());
    travel->setValue(QStringLiteral("productRiscNumber"), QStringLiteral("1270"));
    ASSERT_TRUE(mainContext()->save());

    RiscsDataSource source(mainContext());
    source.initializeFRCAndPerformFetchForEntity<Risc>();
    auto controller = source.fetchedResultsController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->delegate(), &source);
    ASSERT_EQ(controller->fetchedObjects().size(), 2u);
    EXPECT_EQ(controller->fetchedObjects()[0], travel);
    EXPECT_EQ(controller->fetchedObjects()[1], car);

    // A risk import reaches it once the main context has saved.
    auto outcome = await([&](auto done) {
        manager().importRisc(object(R"({"risikonummer":"3","produktrisikonummer":"1460","dekninger":[]})"), insurance, done);
    });
    EXPECT_FALSE(outcome.error);
    EXPECT_GE(source.changes, 1);
    // No new fetch is performed: the same controller has taken in risk 3 beside the two it held.
    EXPECT_EQ(controller->fetchedObjects().size(), 3u);
}
