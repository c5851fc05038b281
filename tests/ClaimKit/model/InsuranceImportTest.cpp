/*
 * Tests the mapping of an insurance list directly on the main context, without the data manager's
 * queues, child context and saves, so that what a failing import leaves behind can be seen. The
 * importer looks up the stored customer, finds or makes each insurance by its description among
 * that customer's own, maps its risks by kind, and removes stored risks that the list did not
 * bring in. The customer therefore has to be in the context before the list is imported.
 */
#include "ModelFixture.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"

using namespace ck;

namespace {

// Gives one text per risk, such as CIRisc:1, sorted so that the order of the relation does not
// matter. Duplicates are kept, which the test for stored copies relies on.
QStringList riscSummary(const std::shared_ptr<Insurance> &insurance)
{
    QStringList out;
    for (const auto &risc : insurance->allRiscs())
        out << risc->entity()->name() + QLatin1Char(':') + risc->riscNumber();
    out.sort();
    return out;
}

} // namespace

TEST_F(ModelTest, InsuranceListNeedsAStoredCustomer)
{
    // The empty list fails as well: the customer is required even when there is nothing to import.
    for (const char *list : {"[]", R"([{"beskrivelse":"Bil","risikoer":[]}])"}) {
        const auto error = Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(array(list), mainContext());
        ASSERT_TRUE(error) << list;
        EXPECT_EQ(error->parsingText(), QStringLiteral("Could find stored logged in customer"));
    }
    EXPECT_TRUE(Insurance::fetchAll(mainContext()).empty());
}

TEST_F(ModelTest, InsuranceListSplitsRisksByProductAndMergesByDescription)
{
    auto customer = Customer::newOrUpdatedFrom(object(R"({"id":"c1"})"), mainContext());
    EXPECT_FALSE(Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(QJsonArray(), mainContext()));
    EXPECT_FALSE(customer->hasInsurances());

    // The product number decides the kind: 1465 and 1460 make a car risk, 1884 a travel risk. Risk
    // 3 is dropped because 0000 belongs to neither, and risk 4 because its number is not a string.
    // The second Pakke element finds the insurance of the first, so three elements make two
    // insurances.
    const auto error = Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(array(R"([
        {"beskrivelse":"Pakke","risikoer":[
            {"risikonummer":"1","produktrisikonummer":"1465","dekninger":[]},
            {"risikonummer":"2","produktrisikonummer":"1884","dekninger":[]},
            {"risikonummer":"3","produktrisikonummer":"0000","dekninger":[]},
            {"risikonummer":"4","produktrisikonummer":1465,"dekninger":[]}]},
        {"beskrivelse":"Tom","risikoer":[]},
        {"beskrivelse":"Pakke","risikoer":[{"risikonummer":"6","produktrisikonummer":"1460","dekninger":[]}]}])"), mainContext());
    ASSERT_FALSE(error) << error->description().toStdString();
    EXPECT_EQ(customer->allInsurances().size(), 2u);
    auto package = Insurance::fetchSingle(mainContext(), predicate(Insurance::Attributes::InsuranceDescription, QStringLiteral("Pakke")));
    // The removal of old risks looks at the list as a whole: risks 1 and 2 are absent from the
    // second Pakke element and still stay.
    EXPECT_EQ(riscSummary(package), QStringList({"CIRisc:1", "CIRisc:6", "TIRisc:2"}));
    auto empty = Insurance::fetchSingle(mainContext(), predicate(Insurance::Attributes::InsuranceDescription, QStringLiteral("Tom")));
    EXPECT_FALSE(empty->category().has_value());
    EXPECT_EQ(empty->customer(), customer);
    EXPECT_TRUE(takeLog().isEmpty()); // dropped risks are dropped silently

    // A later list without "Tom" leaves the insurance in place; the risks it no longer holds go.
    ASSERT_FALSE(Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(
        array(R"([{"beskrivelse":"Pakke","risikoer":[{"risikonummer":"6","produktrisikonummer":"1460","dekninger":[]}]}])"),
        mainContext()));
    EXPECT_EQ(customer->allInsurances().size(), 2u);
    EXPECT_EQ(riscSummary(package), QStringList{"CIRisc:6"});
    EXPECT_EQ(Risc::fetchAll(mainContext()).size(), 1u);
    const QStringList removed = takeLog();
    // One line for each removed risk, car risk 1 and travel risk 2.
    EXPECT_EQ(removed.size(), 2);
    // The place of the insurance number is blank because the JSON of these risks has no
    // forsikringsnummer.
    EXPECT_TRUE(removed.contains(QStringLiteral("DEBUG: Removing risk 1 of insurance : no longer in the insurance list")));
}

TEST_F(ModelTest, InsuranceListUpdatesTheCustomersOwnInsuranceFirstMade)
{
    auto customer = Customer::newOrUpdatedFrom(object(R"({"id":"c1"})"), mainContext());
    // The insurances made here share one description, so what sets them apart is whether the
    // customer owns them and the order they were made in.
    auto make = [&](bool owned) {
        auto insurance = Insurance::create(mainContext());
        insurance->setValue(QStringLiteral("insuranceDescription"), QStringLiteral("Bil"));
        if (owned)
            customer->addInsurance(insurance);
        return insurance;
    };
    // The three are initialized from left to right, so the orphan is the oldest. A lookup by
    // description alone that took the oldest match would pick it instead of the customer's first.
    const auto orphan = make(false), first = make(true), second = make(true);
    ASSERT_TRUE(mainContext()->save());

    ASSERT_FALSE(Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(array(R"([
        {"beskrivelse":"Bil","risikoer":[{"risikonummer":"1","produktrisikonummer":"1465","dekninger":[]}]},
        {"beskrivelse":"Hus","risikoer":[]},
        {"beskrivelse":"Hus","risikoer":[{"risikonummer":"2","produktrisikonummer":"1884","dekninger":[]}]}])"),
        mainContext()));
    EXPECT_EQ(riscSummary(first), QStringList{"CIRisc:1"});
    EXPECT_TRUE(riscSummary(second).isEmpty());
    EXPECT_TRUE(riscSummary(orphan).isEmpty());
    auto house = Insurance::fetchAll(mainContext(), predicate(Insurance::Attributes::InsuranceDescription, QStringLiteral("Hus")));
    ASSERT_EQ(house.size(), 1u); // the second element found the insurance the first one made
    EXPECT_EQ(riscSummary(house.front()), QStringList{"TIRisc:2"});
    // The orphan, the first, the second and the one new Hus make 4: the spare insurances get no
    // risks, but they are not removed.
    EXPECT_EQ(Insurance::fetchAll(mainContext()).size(), 4u);
}

TEST_F(ModelTest, InsuranceListImportsTravelRisksBeforeCarRisks)
{
    // Where the import stops shows which kind it reached first: each list holds a car risk ahead
    // of a travel risk in "risikoer", and at least one of them cannot be imported. The travel risk
    // is reached every time (a risk is made before its coverages are read); the car risk only when
    // the travel risk went through.
    const struct {
        const char *riscs;
        const char *error;
        bool carReached;
    } cases[] = {
        {R"([{"risikonummer":"1","produktrisikonummer":"1465","dekninger":[]},{"risikonummer":"2","produktrisikonummer":"1884"}])",
         "No value for key 'dekninger'", false},
        {R"([{"produktrisikonummer":"1465","dekninger":[]},{"risikonummer":"2","produktrisikonummer":"1884"}])",
         "No value for key 'dekninger'", false},
        {R"([{"risikonummer":"1","produktrisikonummer":"1465"},{"risikonummer":"2","produktrisikonummer":"1884","dekninger":[]}])",
         "No value for key 'dekninger'", true},
    };
    // In the first case the travel risk lacks its coverages and no car risk is made. In the second
    // the car risk has no number, yet the error names dekninger, so the travel risk failed first.
    // In the third the travel risk goes through, and the car risk is made before its own missing
    // dekninger stops the import.
    for (const auto &c : cases) {
        // Nothing is saved in this loop, so the reset clears what the case before left behind. The
        // customer goes with it and has to be made again.
        mainContext()->reset();
        Customer::newOrUpdatedFrom(object(R"({"id":"c1"})"), mainContext());
        const QByteArray list = QByteArray(R"([{"beskrivelse":"Pakke","risikoer":)") + c.riscs + "}]";
        const auto error = Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(array(list.constData()), mainContext());
        ASSERT_TRUE(error) << c.riscs;
        EXPECT_EQ(error->parsingText(), QString::fromLatin1(c.error)) << c.riscs;
        // A failing import does not take back the objects it has made; dropping them is up to
        // whoever owns the context.
        EXPECT_EQ(TIRisc::fetchAll(mainContext()).size(), 1u) << c.riscs;
        EXPECT_EQ(CIRisc::fetchAll(mainContext()).size(), c.carReached ? 1u : 0u) << c.riscs;
    }
}

// A stored copy of a risk (the same number, kind and insurance) is not what the import brought in:
// the import updates the one it finds and the sweep takes the copy, so the list holds it once.
TEST_F(ModelTest, InsuranceListSweepsAStoredCopyOfAnImportedRisk)
{
    Customer::newOrUpdatedFrom(object(R"({"id":"c1"})"), mainContext());
    const QJsonArray list = array(R"([{"beskrivelse":"Bil","risikoer":[
        {"risikonummer":"1","produktrisikonummer":"1465","dekninger":[]},
        {"risikonummer":"2","produktrisikonummer":"1884","dekninger":[]}]}])");
    ASSERT_FALSE(Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(list, mainContext()));
    auto insurance = Insurance::fetchSingle(mainContext(), predicate(Insurance::Attributes::InsuranceDescription, QStringLiteral("Bil")));
    ASSERT_TRUE(insurance);
    for (const auto &risc : insurance->allRiscs()) {
        // create makes a new risk without looking for an existing one. newOrExistingRiscWith would
        // hand back the stored risk for this number, and there would be no copy.
        auto copy = risc->entity()->name() == CIRisc::entityName() ? std::shared_ptr<Risc>(CIRisc::create(mainContext()))
                                                                   : std::shared_ptr<Risc>(TIRisc::create(mainContext()));
        copy->setValue(QStringLiteral("riscNumber"), risc->riscNumber());
        insurance->addRisc(copy);
    }
    ASSERT_TRUE(mainContext()->save());
    ASSERT_EQ(riscSummary(insurance), QStringList({"CIRisc:1", "CIRisc:1", "TIRisc:2", "TIRisc:2"}));

    ASSERT_FALSE(Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(list, mainContext()));
    // The sweep goes by the objects the import touched and not by their numbers. By number both
    // copies would match the list and stay.
    EXPECT_EQ(riscSummary(insurance), QStringList({"CIRisc:1", "TIRisc:2"}));
    EXPECT_EQ(Risc::fetchAll(mainContext()).size(), 2u);
}
