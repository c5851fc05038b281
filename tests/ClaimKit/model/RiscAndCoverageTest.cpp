/*
 * Pins how the JSON of one risk and its coverages becomes model values: which types are accepted,
 * what a wrong type or a missing key does, and how a repeated import finds what an earlier one
 * made. The tests call the risk types directly on the main context with one insurance from the
 * fixture, and do not save. A second import of the same number changes the objects the test
 * already holds, so later checks read the same variables again. Texts derived from the coverages'
 * ranking are tested too.
 */
#include "ModelFixture.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"

using namespace ck;

class RiscTest : public ModelTest {
protected:
    void SetUp() override
    {
        // The base goes first because it points the data manager at the temporary folder; the main
        // context used below belongs to the store in that folder.
        ModelTest::SetUp();
        insurance = Insurance::create(mainContext());
        insurance->setValue(QStringLiteral("insuranceDescription"), QStringLiteral("Bilforsikring"));
    }

    // Imports the risk and then looks it up by its number. The lookup makes a risk when it finds
    // none, so a returned object does not prove that the import worked; the check on the error
    // does.
    std::shared_ptr<CIRisc> car(const char *json)
    {
        const auto error = CIRisc::insertOrUpdateRiscFrom(object(json), insurance, mainContext());
        EXPECT_FALSE(error.has_value()) << (error ? error->description().toStdString() : "");
        return CIRisc::newOrExistingRiscWith(object(json).value("risikonummer").toString(), insurance, mainContext());
    }

    std::shared_ptr<Insurance> insurance;
};

TEST_F(RiscTest, BaseValuesFollowTheJSONTypes)
{
    // Dates are milliseconds since 1970: 86400000 is one day after the start, and 4102444800000 is
    // the beginning of 2100, which keeps the risk in force while the test runs.
    auto risc = car(R"({"risikonummer":"1","produktrisikonummer":"1465","partref":"p","aarspremie":"4 200",
        "produktgruppe":{"kode":"MV","beskrivelse":"Motorvogn"},"kjoretoygruppe":1,"endretdato":86400000,
        "gjeldertildato":4102444800000,"dekninger":[]})");
    EXPECT_EQ(risc->productGroupCode(), QStringLiteral("MV"));
    EXPECT_EQ(risc->annualPremium(), QStringLiteral("4 200"));
    // The number 1 counts as true for this flag, whereas the text "true" in the second import does
    // not.
    EXPECT_TRUE(risc->vehicleGroup());
    EXPECT_EQ(risc->lastChangedDate()->toMSecsSinceEpoch(), 86400000);
    EXPECT_TRUE(risc->isWithinEffectiveDate());
    EXPECT_EQ(risc->category(), RiscCategory::Vehicle);
    EXPECT_EQ(insurance->category(), InsuranceCategory::CarInsurance);

    // Wrong types: texts become empty, the flag false, a date given as text is left as it was.
    car(R"({"risikonummer":"1","produktrisikonummer":"1465","aarspremie":4200,"produktgruppe":"MV",
        "kjoretoygruppe":"true","endretdato":"172800000","dekninger":[]})");
    EXPECT_EQ(risc->annualPremium(), QString(""));
    // The second import has no partref at all, and the earlier "p" is still emptied: for this text
    // a missing key does not keep the old value.
    EXPECT_EQ(risc->partyReference(), QString(""));
    EXPECT_EQ(risc->productGroupCode(), QString(""));
    EXPECT_FALSE(risc->vehicleGroup());
    EXPECT_EQ(risc->lastChangedDate()->toMSecsSinceEpoch(), 86400000);
    // Both imports carry number 1 for the same insurance, so the second one updated the first
    // risk.
    EXPECT_EQ(insurance->allRiscs().size(), 1u);
}

TEST_F(RiscTest, InForceCategoryAndDeprecation)
{
    auto risc = CIRisc::newOrExistingRiscWith(QStringLiteral("1"), insurance, mainContext());
    EXPECT_FALSE(risc->isWithinEffectiveDate()); // no end date
    risc->setValue(QStringLiteral("effectiveUntillDate"), QDateTime::currentDateTimeUtc().addSecs(-1));
    EXPECT_FALSE(risc->canReportIncidentForRisc());
    // A margin of a minute keeps the end date ahead of the clock until the check has run.
    risc->setValue(QStringLiteral("effectiveUntillDate"), QDateTime::currentDateTimeUtc().addSecs(60));
    EXPECT_TRUE(risc->canReportIncidentForRisc());

    // The category follows the product number and not the object's type: this CIRisc turns into a
    // travel risk with 1884. The number 9999 belongs to no category, which gives an empty value
    // and not an error.
    const struct {
        const char *number;
        std::optional<RiscCategory> category;
        bool deprecated;
    } cases[] = {{"1465", RiscCategory::Vehicle, false}, {"1884", RiscCategory::Travel, false},
                 {"1279", RiscCategory::Travel, true}, {"4370", RiscCategory::Travel, false},
                 {"1460", RiscCategory::Vehicle, false}, {"9999", std::nullopt, false}};
    for (const auto &c : cases) {
        risc->setValue(QStringLiteral("productRiscNumber"), QString::fromLatin1(c.number));
        EXPECT_EQ(risc->category(), c.category) << c.number;
        EXPECT_EQ(risc->isDepricated(), c.deprecated) << c.number;
    }
    EXPECT_EQ(rawValue(RiscCategory::Vehicle), QStringLiteral("Kjøretøy"));
}

TEST_F(RiscTest, ProductFilterKeepsStringNumbersOfTheList)
{
    // Two of the five elements remain. The numeric 1460, the object without the key and the
    // unlisted 1465 go, while equal elements are not merged.
    const QJsonArray kept = Risc::whitelistedRiscsJSONFrom(
        array(R"([{"produktrisikonummer":"1460","n":1},{"produktrisikonummer":1460},{},{"produktrisikonummer":"1460","n":1},
                  {"produktrisikonummer":"1465"}])"),
        {QStringLiteral("1460")});
    EXPECT_EQ(kept, array(R"([{"produktrisikonummer":"1460","n":1},{"produktrisikonummer":"1460","n":1}])"));
}

TEST_F(RiscTest, CarAndTravelRisksOfOneNumberAreTwoRisks)
{
    auto travelError = TIRisc::insertOrUpdateRiscFrom(object(R"({"risikonummer":"5","produktrisikonummer":"1884",
        "omfang":{"beskrivelse":"Verden"},"omraade":{"beskrivelse":""},"type":"Familie","dekninger":[]})"), insurance, mainContext());
    ASSERT_FALSE(travelError);
    // Number and insurance are those of the travel risk above; since the kind is part of the
    // match, this makes a second risk.
    auto carRisc = car(R"({"risikonummer":"5","produktrisikonummer":"1465","kjennemerke":"EK 12345","aarsmodell":2019,
        "dekninger":[]})");
    car(R"({"risikonummer":"5","kjennemerke":null,"modell":"Leaf","dekninger":[]})");
    EXPECT_EQ(insurance->allRiscs().size(), 2u);
    // The null in the later import leaves the registration number alone, unlike the annual
    // premium, which a value of the wrong type empties.
    EXPECT_EQ(carRisc->registrationNumber(), QStringLiteral("EK 12345"));
    EXPECT_FALSE(carRisc->firstRegisteredYear().has_value());
    EXPECT_EQ(carRisc->model(), QStringLiteral("Leaf"));

    auto travel = TIRisc::newOrExistingRiscWith(QStringLiteral("5"), insurance, mainContext());
    EXPECT_EQ(travel->scope(), QStringLiteral("Verden"));
    EXPECT_EQ(travel->area(), QString(""));
    EXPECT_FALSE(travel->type().has_value()); // a plain string is not the travel shape
    // Neither value has the expected shape: omfang is a plain string and omraade has no
    // beskrivelse. Both leave the stored text as it was.
    TIRisc::trySetTravelSpesificValuesFor(travel, object(R"({"omfang":"Norden","omraade":{}})"));
    EXPECT_EQ(travel->scope(), QStringLiteral("Verden"));
    EXPECT_EQ(travel->area(), QString(""));

    // Sub-entities: a fetch of Risc returns both, sorted by product risk number.
    QStringList kinds;
    for (const auto &risc : Risc::fetchAll(mainContext()))
        kinds << risc->entity()->name();
    // The travel risk was made first and still comes last, so the order is not that of creation.
    EXPECT_EQ(kinds, QStringList({"CIRisc", "TIRisc"}));
    EXPECT_EQ(CIRisc::fetchAll(mainContext()).size(), 1u);
    EXPECT_EQ(CIRisc::entityName(), QStringLiteral("CIRisc"));
    EXPECT_EQ(Risc::fetchAll(mainContext(), {}, std::nullopt, 1).size(), 1u);
}

TEST_F(RiscTest, RiscImportFailuresNameTheKey)
{
    // The cases follow the order of reading: the risk number, the coverage list, then each
    // coverage's name. A list with something other than objects in it, such as [1], is reported as
    // if dekninger were missing.
    const struct {
        const char *json;
        const char *message;
    } cases[] = {
        {R"({"risikonummer":5,"dekninger":[]})", "No value for key 'risikonummer'"},
        {R"({"risikonummer":"5"})", "No value for key 'dekninger'"},
        {R"({"risikonummer":"5","dekninger":[1]})", "No value for key 'dekninger'"},
        {R"({"risikonummer":"5","dekninger":[{"produktdekningnavn":3}],"kjennemerke":"X"})", "No value for key 'produktdekningnavn'"},
    };
    for (const auto &c : cases) {
        const auto error = CIRisc::insertOrUpdateRiscFrom(object(c.json), insurance, mainContext());
        ASSERT_TRUE(error) << c.json;
        EXPECT_EQ(error->kind(), RequestError::Kind::ModelJSONParsingError);
        EXPECT_EQ(error->parsingText(), QString::fromLatin1(c.message));
    }
    // The vehicle values of a failing import are not applied.
    auto risc = CIRisc::newOrExistingRiscWith(QStringLiteral("5"), insurance, mainContext());
    // The failing imports had already made risk 5, so this reads what they left. The X of the last
    // case is absent because vehicle values are set after the coverages.
    EXPECT_FALSE(risc->registrationNumber().has_value());
    // An empty risk number is a number.
    EXPECT_FALSE(CIRisc::insertOrUpdateRiscFrom(object(R"({"risikonummer":"","dekninger":[]})"), insurance, mainContext()));
}

TEST_F(RiscTest, CoveragesAreMatchedByNameAndKeepTheirFirstRanking)
{
    // The ranking of Ansvar is the text "1" and not a number, so it counts as unranked. The order
    // is then Ansvar without a ranking, Fører with 1 and Vogn Hel with 3.
    auto risc = car(R"({"risikonummer":"1","dekninger":[
        {"produktdekningnavn":"Vogn Hel","rangering":3,"aarspremie":"900","omfangsliste":[{"beskrivelse":"A"},{"beskrivelse":"B,C"}]},
        {"produktdekningnavn":"Ansvar","rangering":"1","utvidedeBeskrivelser":[{"beskrivelse":"X"},{"annet":"Y"},{"beskrivelse":""}]},
        {"produktdekningnavn":"Fører","rangering":1}]})");
    auto names = [&] {
        QStringList out;
        for (const auto &coverage : risc->allCoverages())
            out << coverage->productCoverageName();
        return out;
    };
    EXPECT_EQ(names(), QStringList({"Ansvar", "Fører", "Vogn Hel"})); // unranked first
    // The risk takes its product coverage name from the coverage with the highest ranking, the
    // last in the sorted list.
    EXPECT_EQ(risc->productCoverageName(), QStringLiteral("Vogn Hel"));
    // Of the three entries one is left: the second has no beskrivelse and the third has an empty
    // one.
    EXPECT_EQ(risc->includedCoverageDescriptions(), QStringList{"X"});
    auto hel = risc->allCoverages().back();
    // The scope list is kept as one text with a comma after each entry. A comma inside an entry
    // would split it on reading, so B,C is stored as BC.
    EXPECT_EQ(hel->scopeListString(), QStringLiteral("A,BC,"));
    EXPECT_EQ(hel->scopeListDescriptions(), QStringList({"A", "BC"}));
    EXPECT_EQ(roadsideAssistanceDeductibleCostInformation(risc),
              QStringLiteral("Med Vogn Hel får du veihjelp, selv hjemme på din egen gårdsplass. Egenandelen er 500 kroner."));

    // Again, one coverage fewer: kept; the ranking stays; a missing list leaves the old one;
    // an unranked coverage takes the first number it gets.
    car(R"({"risikonummer":"1","dekninger":[
        {"produktdekningnavn":"Vogn Hel","rangering":5,"aarspremie":900,"omfangsliste":"A"},
        {"produktdekningnavn":"Ansvar","rangering":4,"utvidedeBeskrivelser":["X"]}]})");
    // Fører is absent from the second list and stays, unlike a risk that an insurance list no
    // longer holds.
    EXPECT_EQ(risc->allCoverages().size(), 3u);
    EXPECT_EQ(hel->ranking(), 3);
    // The ranking is kept but the premium is not: 900 as a number is no text, so the old "900" is
    // emptied.
    EXPECT_EQ(hel->annualPremium(), QString(""));
    EXPECT_EQ(hel->scopeListDescriptions(), QStringList({"A", "BC"}));
    // The rankings are now 1, 3 and 4. Ansvar had none stored, so it takes the 4 and moves from
    // first to last.
    EXPECT_EQ(names(), QStringList({"Fører", "Vogn Hel", "Ansvar"}));
    EXPECT_EQ(risc->allCoverages().back()->extendedDescriptions(), QStringList{"X"});
    EXPECT_EQ(risc->productCoverageName(), QStringLiteral("Ansvar"));
    // Ansvar now ranks highest and has no roadside text, so the result is empty although the risk
    // still has Vogn Hel.
    EXPECT_EQ(roadsideAssistanceDeductibleCostInformation(risc), QString());
}

TEST_F(RiscTest, RoadsideTextFollowsTheExactTierName)
{
    // The name has to match to the letter: lower case or a trailing space gives no text, just like
    // a tier without one.
    const struct {
        const char *name;
        const char *start;
    } cases[] = {{"Vogn Topp", "Med Vogn Topp får du veihjelp, uten å betale egenandel"}, {"Vogn Halv", "Med Vogn Halv"},
                 {"Vogn Grunn", ""}, {"vogn topp", ""}, {"Vogn Topp ", ""}};
    int number = 0;
    for (const auto &c : cases) {
        // A new number for each case makes a new risk, so no coverage is carried over from the
        // case before.
        auto risc = CIRisc::newOrExistingRiscWith(QString::number(++number), insurance, mainContext());
        EXPECT_EQ(roadsideAssistanceDeductibleCostInformation(risc), QString()) << "no coverages";
        auto coverage = Coverage::create(mainContext());
        coverage->setValue(QStringLiteral("productCoverageName"), QString::fromUtf8(c.name));
        risc->addCoverage(coverage);
        const QString text = roadsideAssistanceDeductibleCostInformation(risc);
        // An empty start stands for no text at all. It needs its own branch because startsWith
        // holds for any text when given an empty one.
        EXPECT_TRUE(QByteArray(c.start).isEmpty() ? text.isEmpty() : text.startsWith(QString::fromUtf8(c.start))) << c.name;
    }
}
