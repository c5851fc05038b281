/*
 * Checks the bundled demo resources against the code that reads them, so that a slip in a JSON
 * file shows up here and not in the middle of a demo. The tests look at field types, at references
 * between resources such as picker codes and process guides, and at what a missing resource does.
 * The last one asks the sandbox for the same data and compares, so the demo and the sandbox cannot
 * drift apart.
 */
#include "QtPrinters.h"
#include "SandboxFixture.h"

#include <ClaimKit/core/DemoMockData.h>
#include <ClaimKit/core/FrameworkConfig.h>

#include <QJsonDocument>

using namespace ck;

// The type checks matter because Qt's toString() and toBool() give an empty or false value for a
// wrong type instead of failing, so a mistake in a resource would otherwise go unnoticed.
TEST(DemoMockData, ResourcesHaveTheShapesTheirReadersTake)
{
    const QJsonObject customer = DemoMockData::requiredObject("Customer");
    EXPECT_TRUE(customer.value("id").isString());
    EXPECT_TRUE(customer.value("adresse").isObject());

    // Two insurances with one risk each are expected. Their product numbers are gathered in file
    // order, which the index checks below depend on: the car first, then the travel risk.
    const QJsonArray insurances = DemoMockData::requiredArrayOfObjects("CarAndTravelInsurance");
    ASSERT_EQ(insurances.size(), 2);
    QStringList products;
    for (const auto &insurance : insurances) {
        EXPECT_TRUE(insurance.toObject().value("beskrivelse").isString());
        for (const auto &risc : insurance.toObject().value("risikoer").toArray())
            products << risc.toObject().value("produktrisikonummer").toString();
    }
    // One car and one travel risk, by the product lists the import sorts with.
    ASSERT_EQ(products.size(), 2);
    // The import sorts by these lists, so a number in neither of them would not be recognised as a
    // car or a travel risk.
    EXPECT_TRUE(FrameworkConfig::vehicleProductRiscNumbers().contains(products.at(0)));
    EXPECT_TRUE(FrameworkConfig::travelProductRiscNumbers().contains(products.at(1)));
    EXPECT_FALSE(FrameworkConfig::deprecatedProductRiscNumbers().contains(products.at(1)));

    const QJsonObject car = DemoMockData::requiredObject("OneCarRisc");
    EXPECT_TRUE(car.value("risikonummer").isString());
    EXPECT_TRUE(car.value("kjennemerke").isString());
    // JSON has a single number type, which Qt calls double, so this asks for a number and not for
    // a text.
    EXPECT_TRUE(car.value("utlopsdato").isDouble());
    for (const auto &coverage : car.value("dekninger").toArray())
        EXPECT_TRUE(coverage.toObject().value("produktdekningnavn").isString());
    const QJsonObject travel = DemoMockData::requiredObject("TravelRisc");
    EXPECT_TRUE(travel.value("omfang").toObject().value("beskrivelse").isString());

    // The workshop-confirmation demo claim belongs to the demo car risk.
    EXPECT_EQ(car.value("forsikringsnummer").toString(), "72380951");
    // The same pair of numbers forms the path under which the sandbox serves this risk in the last
    // test.
    EXPECT_EQ(car.value("risikonummer").toString(), "83027465");

    QStringList statuses;
    for (const auto &claim : DemoMockData::requiredArrayOfObjects("ClaimsResponse")) {
        const QJsonObject object = claim.toObject();
        EXPECT_TRUE(object.value("lopenr").isString() && object.value("forsikringsnr").isString() && object.value("risikonr").isString());
        // A claim without "avsluttet" counts as active, since toBool() on a missing value is
        // false.
        statuses << (object.value("avsluttet").toBool() ? "avsluttet" : "aktiv");
    }
    // The demo has to show both states, so at least one claim of each is needed.
    EXPECT_TRUE(statuses.contains("avsluttet") && statuses.contains("aktiv"));

    // Every sub-level incident of the pickers belongs to its report type.
    const auto table = FrameworkConfig::incidentCodesByReportType();
    // For each top-level choice, its code selects a row of the table, and the codes of its
    // sub-level choices must all be in that row. A report type unknown to the table gives an empty
    // row and so fails.
    for (const char *picker : {"CarIncidentPicker", "TravelIncidentPicker"}) {
        for (const auto &top : DemoMockData::requiredArrayOfObjects(picker)) {
            const QString reportType = top.toObject().value("kode").toString();
            for (const auto &sub : top.toObject().value("ulykkestyper").toArray())
                EXPECT_TRUE(table.value(reportType).contains(sub.toObject().value("kode").toString())) << picker;
        }
    }

    const QJsonObject psv = DemoMockData::mockCreatedPSVCase();
    EXPECT_TRUE(psv.value("id").isString() && psv.value("chooseWorkshop").isBool());
    // The mock answers by the number it is given: 14 and 10 have two providers each, while 12 has
    // none and gives an empty result.
    EXPECT_EQ(DemoMockData::mockFetchedEmergencyProviders(14).size(), 2);
    EXPECT_EQ(DemoMockData::mockFetchedEmergencyProviders(10).size(), 2);
    EXPECT_TRUE(DemoMockData::mockFetchedEmergencyProviders(12).isEmpty());
    // An unknown name gives an empty result here, unlike the required resources, which end the
    // program.
    EXPECT_TRUE(DemoMockData::mockClaimCalculator("finnes-ikke").isEmpty());

    // Checked right after the call, so the mock has to call back before it returns. It counts as
    // uploaded only if the answer also has content.
    bool uploaded = false;
    DemoMockData::mockOCCDamagedCar([&](bool success, const QJsonObject &answer) { uploaded = success && !answer.isEmpty(); });
    EXPECT_TRUE(uploaded);

    // The given number is combined with the running number: "123" and "1" make the claim number
    // "123,1".
    const QJsonObject created = DemoMockData::mockCreatedIncidentData("123");
    EXPECT_EQ(created.value("skadelopenr").toString(), "1");
    EXPECT_EQ(created.value("skadenr").toString(), "123,1");
    EXPECT_EQ(created.value("egenandel").toString(), "4000");
}

// Collects the guide identifiers named by both pickers, then fetches each guide and checks that
// its groups and questions can be read.
TEST(DemoMockData, EveryPickedIncidentHasItsProcessGuide)
{
    // A choice in a demo picker that names a guide the demo lacks would end the demo dialogue there.
    QStringList ids;
    for (const char *picker : {"CarIncidentPicker", "TravelIncidentPicker"}) {
        for (const auto &top : DemoMockData::requiredArrayOfObjects(picker)) {
            // Choices without a guide are allowed and skipped.
            for (const auto &sub : top.toObject().value("ulykkestyper").toArray()) {
                if (sub.toObject().contains("prosessguideId"))
                    ids << sub.toObject().value("prosessguideId").toString();
            }
        }
    }
    // With an empty list the loop below would check nothing and the test would pass for no reason.
    ASSERT_FALSE(ids.isEmpty());
    for (const QString &id : ids) {
        QJsonObject guide;
        bool found = false;
        // The mock answers before it returns, so guide and found can be read directly afterwards.
        DemoMockData::mockFetchedProcessguide(id, [&](const QJsonObject &object, bool success, const auto &error) {
            guide = object;
            found = success && !error;
        });
        ASSERT_TRUE(found) << id.toStdString();
        // The guide must carry the identifier it was asked for, which rules out a default guide
        // being returned in its place.
        EXPECT_EQ(guide.value("code").toString(), id);
        EXPECT_TRUE(guide.value("processName").isString()) << id.toStdString();
        const QJsonArray groups = guide.value("visualGroups").toArray();
        ASSERT_FALSE(groups.isEmpty()) << id.toStdString();
        for (const auto &group : groups) {
            const QJsonArray questions = group.toObject().value("questions").toArray();
            EXPECT_FALSE(questions.isEmpty()) << id.toStdString();
            for (const auto &question : questions) {
                const QJsonObject q = question.toObject();
                // The keys a question needs to be read at all.
                EXPECT_TRUE(q.value("code").isString() && q.value("controlType").isString() && q.value("dataType").isString()
                            && q.value("helpText").isString() && q.value("required").isBool() && q.value("visible").isBool()
                            && q.value("sequence").isDouble() && q.value("label").isString() && q.value("multiSelect").isBool())
                    << id.toStdString() << " " << q.value("code").toString().toStdString();
            }
        }
    }
}

// Sets the two ways of reading apart: jsonObject() returns nothing for an unknown name, while
// requiredObject() ends the program.
TEST(DemoMockData, AMissingRequiredResourceIsFatal)
{
    // In this style the death test starts the test program anew for the dying statement instead of
    // only forking, which is the more dependable way when threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_FALSE(DemoMockData::jsonObject("FinnesIkke"));
    EXPECT_DEATH(DemoMockData::requiredObject("FinnesIkke"), "Demo resource FinnesIkke is missing");
    // This resource exists but is an array, so the message must name the wrong shape and not a
    // missing file.
    EXPECT_DEATH(DemoMockData::requiredObject("CarIncidentPicker"), "not an object");
}

// Fetches four back-end paths over HTTPS and compares each body with the demo resource of the same
// content.
TEST_F(SandboxTest, SandboxServesTheDemoData)
{
    for (const auto &[path, resource] : std::initializer_list<std::pair<const char *, const char *>>{
             {"/ip-web/kunde", "Customer"},
             {"/ip-web/forsikringer", "CarAndTravelInsurance"},
             {"/ip-web/forsikringer/72380951/risikoer/83027465", "OneCarRisc"},
             {"/ip-web/skader", "ClaimsResponse"}}) {
        const auto fetched = testsupport::httpsFetch(sandbox.baseUrl() + path, testsupport::SandboxProcess::caFile());
        EXPECT_EQ(fetched.status, 200) << path;
        // The comparison is made on parsed values, so spacing and key order in the served text do
        // not matter.
        const QJsonDocument served = QJsonDocument::fromJson(fetched.body);
        const auto demo = DemoMockData::jsonObject(resource);
        ASSERT_TRUE(demo);
        // The top level may be an array or an object. Both are wrapped in a QJsonValue, the type
        // that the demo resource is compared as.
        EXPECT_EQ(served.isArray() ? QJsonValue(served.array()) : QJsonValue(served.object()), *demo) << path;
    }
}
