#include "ModelFixture.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"

using namespace ck;

namespace {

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
    EXPECT_EQ(riscSummary(package), QStringList({"CIRisc:1", "CIRisc:6", "TIRisc:2"}));
    auto empty = Insurance::fetchSingle(mainContext(), predicate(Insurance::Attributes::InsuranceDescription, QStringLiteral("Tom")));
    EXPECT_FALSE(empty->category().has_value());
    EXPECT_EQ(empty->customer(), customer);
    EXPECT_TRUE(takeLog().isEmpty()); // dropped risks are dropped silently

    // A later list without "Tom" leaves it in place.
    ASSERT_FALSE(Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(
        array(R"([{"beskrivelse":"Pakke","risikoer":[]}])"), mainContext()));
    EXPECT_EQ(customer->allInsurances().size(), 2u);
    EXPECT_EQ(riscSummary(package).size(), 3);
}

TEST_F(ModelTest, InsuranceListStopsAtTheFirstBadElement)
{
    Customer::newOrUpdatedFrom(object(R"({"id":"c1"})"), mainContext());
    const struct {
        const char *list;
        const char *message;
    } cases[] = {
        {R"([{"beskrivelse":5,"risikoer":[]}])", "No value for key 'beskrivelse'"},
        {R"([{"beskrivelse":"Bil","risikoer":{}}])", "No value for key 'risikoer'"},
        {R"([{"beskrivelse":"Bil","risikoer":[{"produktrisikonummer":"1465","dekninger":[]}]}])", "No value for key 'risikonummer'"},
        {R"([{"beskrivelse":"Bil","risikoer":[{"risikonummer":"1","produktrisikonummer":"1884"}]}])", "No value for key 'dekninger'"},
        {R"([7])", "No value for key 'beskrivelse'"},
    };
    for (const auto &c : cases) {
        const auto error = Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(array(c.list), mainContext());
        ASSERT_TRUE(error) << c.list;
        EXPECT_EQ(error->kind(), RequestError::Kind::ModelJSONParsingError);
        EXPECT_EQ(error->parsingText(), QString::fromLatin1(c.message)) << c.list;
    }
}
