/*
 * Checks the parts of the car claim that need neither a chat nor a network: reading workshops and
 * rental classes from JSON, finding a damage zone, making dial links, and building request bodies
 * and paths. The tests feed in literal values and compare the result, mostly at the edges: a wrong
 * JSON type, a missing field, an empty text, a point on the border. The last test also goes
 * through the shared reporter of the fixtures to get a report with a payload.
 */
#include "CarFixtures.h"

#include "ClaimKit/car/CIPSVWorkshopReading.h"
#include "ClaimKit/car/CIRoadsideAssistanceOrdering.h"
#include "ClaimKit/car/CarDamageAreas.h"
#include "ClaimKit/car/FalckCreateCaseRequestBody.h"
#include "ClaimKit/car/PhoneCallURL.h"
#include "ClaimKit/core/ChatRouters.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ck;

namespace {
// Text that does not parse gives an empty object and no error. A typing mistake in a literal can
// therefore make a check for "not read" pass for the wrong reason.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}
} // namespace

TEST(CarRecords, WorkshopNeedsSixTextsAndDegradesTheOptionalNumbers)
{
    // hasCoordinate stands for the position as a whole: the loop checks both coordinate() and
    // latitude against it.
    struct Case {
        const char *json;
        bool reads;
        bool hasCoordinate;
        bool hasDistance;
    };
    const char *texts = R"("name":"N","address":"A","zipCode":"0580","city":"OSLO")";
    // The six texts must be present and be texts, so the numeric id and the misnamed phone make
    // the reading fail, while empty texts are accepted. Position and distance are optional: sent
    // as text they are dropped and the workshop is still read. A latitude without a longitude is
    // dropped as well.
    const Case cases[] = {
        {R"({"id":"1",%1,"phone":"22"})", true, false, false},
        {R"({"id":123,%1,"phone":"22"})", false, false, false},
        {R"({"id":"1",%1,"phoneNumber":"22"})", false, false, false},
        {R"({"id":"1",%1,"phone":"22","latitude":59.9})", true, false, false},
        {R"({"id":"1",%1,"phone":"22","latitude":"59.9","longitude":"10.7"})", true, false, false},
        {R"({"id":"1",%1,"phone":"22","latitude":59.9,"longitude":10.7,"distance":"1.2"})", true, true, false},
        {R"({"id":"","name":"","address":"","zipCode":"","city":"","phone":"","distance":2.4})", true, false, true},
    };
    for (const Case &c : cases) {
        const QString pattern = QString::fromLatin1(c.json);
        // The last case has its texts written out and no %1; calling arg on it would make Qt print
        // a warning.
        const QByteArray text = (pattern.contains(QLatin1String("%1")) ? pattern.arg(QLatin1String(texts)) : pattern).toUtf8();
        const auto read = cipsvreading::workshop(QJsonDocument::fromJson(text).object());
        // An assertion, because the lines below dereference the result; cases that are rightly
        // unreadable are skipped after it.
        ASSERT_EQ(read.has_value(), c.reads) << text.constData();
        if (!read)
            continue;
        EXPECT_EQ(read->coordinate().has_value(), c.hasCoordinate) << text.constData();
        EXPECT_EQ(read->latitude.has_value(), c.hasCoordinate) << text.constData();
        EXPECT_EQ(read->distance.has_value(), c.hasDistance) << text.constData();
    }
    // A list keeps the readable ones in order; equality is by id alone; a manual position wins.
    const auto list = cipsvreading::workshops(QJsonDocument::fromJson(
        R"([{"id":"B","name":"x","address":"","zipCode":"","city":"","phone":"1"},{"id":7},"tekst",
            {"id":"A","name":"y","address":"","zipCode":"","city":"","phone":"2","latitude":1,"longitude":2}])").array());
    // Four entries go in. The one with the numeric id and the plain text fall out, which leaves B
    // and A. The size is asserted because both are indexed below.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, QStringLiteral("B"));
    EXPECT_EQ(list[0], (CIPSVWorkshop{"B", "annet navn", {}, {}, {}, {}}));
    EXPECT_NE(list[0], list[1]);
    auto moved = list[1];
    moved.manuallyAssignedCoordinate = CICoordinate{60, 11};
    EXPECT_EQ(moved.coordinate(), (CICoordinate{60, 11}));
}

TEST(CarRecords, RentalInfoAndItsDefaultClass)
{
    // Each cost must be a text: the C class has the number 450 and is dropped, while the other
    // three stay.
    const auto info = cipsvreading::rentalInfo(json(R"({"carPlusCoverage":true,"availableRentalClasses":[
        {"type":"B","costPerDay":"395"},{"type":"P","costPerDay":"590"},{"type":"P","costPerDay":"600"},
        {"type":"C","costPerDay":450}]})"));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->availableRentalClasses.size(), 3u); // the numeric cost is dropped
    // With the coverage the default is the first P class, so 590 and not 600.
    EXPECT_EQ(info->defaultRentalClass()->costPerDay, QStringLiteral("590"));
    // Changed on a copy; without the coverage the default is the B class.
    auto without = *info;
    without.carPlussCoverage = false;
    EXPECT_EQ(without.defaultRentalClass()->type, QStringLiteral("B"));
    // The number 1 counts as true here. With the coverage and no P class there is no default at
    // all, not a fallback to B.
    const auto onlyB = cipsvreading::rentalInfo(json(R"({"carPlusCoverage":1,"availableRentalClasses":[{"type":"B","costPerDay":"1"}]})"));
    ASSERT_TRUE(onlyB);
    EXPECT_FALSE(onlyB->defaultRentalClass());
    // These two fields are required, unlike a single rental class: a missing list, or the coverage
    // sent as the text "true", means no rental info.
    EXPECT_FALSE(cipsvreading::rentalInfo(json(R"({"carPlusCoverage":true})")));
    EXPECT_FALSE(cipsvreading::rentalInfo(json(R"({"carPlusCoverage":"true","availableRentalClasses":[]})")));
}

TEST(CarRecords, DamageZonesTileTheDrawing)
{
    const CarDamageAreas areas(300, 200);
    EXPECT_DOUBLE_EQ(areas.horisontalLine1(), 51.2);
    EXPECT_DOUBLE_EQ(areas.verticalLine2(), 176.7);
    std::vector<qint64> ids;
    for (const auto &zone : areas.areas())
        ids.push_back(zone.id);
    // Eleven rectangles make seven zones: zones 2 to 5 have two rectangles each, under the same
    // id. Code that looks up a rectangle by id must expect more than one.
    EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7}));
    // Zone 7 comes last in the list and lies between the two vertical lines: 123.3 + 53.4 = 176.7.
    // The sizes are compared with a tolerance because they are differences of doubles.
    const QRectF middle = areas.areas().back().area;
    EXPECT_NEAR(middle.x(), 123.3, 1e-9);
    EXPECT_NEAR(middle.width(), 53.4, 1e-9);
    EXPECT_NEAR(middle.height(), 101.2, 1e-9);
    // The first point is above the line at 51.2 and hits zone 1. At x = 10, going down from y = 60
    // to y = 100 moves from zone 2 to zone 3. The last point is just inside the bottom right
    // corner.
    const struct { double x, y; qint64 id; } hits[] = {{150, 40, 1}, {10, 60, 2}, {150, 100, 7}, {10, 100, 3}, {150, 190, 6}, {299.9, 199.9, 6}};
    for (const auto &hit : hits)
        EXPECT_EQ(areas.area(hit.x, hit.y)->id, hit.id) << hit.x << "," << hit.y;
    // The right and bottom edges are outside: x = 300 and y = 200 hit nothing, so a caller must
    // check the result before using it.
    EXPECT_FALSE(areas.area(300, 100));
    EXPECT_FALSE(areas.area(100, 200));
    // A drawing without a size, such as one not laid out yet, gives rectangles of zero width and
    // height.
    for (const auto &zone : CarDamageAreas(0, 0).areas())
        EXPECT_TRUE(zone.area.isNull());
}

TEST(CarRecords, PhoneNumbersFromTheBackEndAreCheckedBeforeDialling)
{
    // A null url means the number must be refused. Spaces, brackets, hyphens and dots are removed,
    // and one leading plus is kept. Any other character refuses the whole number instead of being
    // cut out, so ";ext=2" does not become a call to 22071400. The empty number, the short "12"
    // and a double plus are refused too.
    const struct { const char *number; const char *url; } cases[] = {
        {"22071400", "tel:22071400"},
        {"+47 22 07 14 00", "tel:+4722071400"},
        {"(+47) 22-07-14.00", "tel:+4722071400"},
        {"", nullptr},
        {"22071400;ext=2", nullptr},
        {"22071400@evil.example", nullptr},
        {"12", nullptr},
        {"++4722071400", nullptr},
        {"2207 1400/../x", nullptr},
    };
    // The whole optional is compared, so a missing link is reported as a failure and not
    // dereferenced.
    for (const auto &c : cases) {
        const auto url = phoneCallURL(QString::fromUtf8(c.number));
        if (c.url)
            EXPECT_EQ(url, std::optional<QUrl>(QUrl(QString::fromLatin1(c.url)))) << c.number;
        else
            EXPECT_FALSE(url) << c.number;
    }
}

TEST(CarRecords, RoadsideLocationText)
{
    EXPECT_EQ(CIRoadsideAssistanceOrdering::locationText(QStringLiteral("Storgata 1"), QStringLiteral("0155"),
                                                         QStringLiteral("Oslo"), 59.9138, 10.7522),
              QStringLiteral("Storgata 1, 0155 Oslo. Koordinater: 59.9138, 10.7522"));
    // Missing address parts leave their separators behind, hence the comma and the two spaces.
    // Whole degrees are written with one decimal, so 60 becomes "60.0".
    EXPECT_EQ(CIRoadsideAssistanceOrdering::locationText(std::nullopt, std::nullopt, std::nullopt, 60, 11),
              QStringLiteral(",  . Koordinater: 60.0, 11.0"));
}

TEST(CarRecords, PartnerCaseBody)
{
    // A reference without a marker (the empty one without a host delegate) gives no case type.
    FalckCreateCaseRequestBody bare({"98765432"}, {"Kari", "Nordmann"}, {"Storgata 1", "Oslo", "0155", std::nullopt},
                                    std::nullopt, {"AB12345"});
    bare.partnerReference = QStringLiteral("DemoVendorKey");
    const QJsonObject request = bare.toJSON().value("createCaseRequest").toObject();
    EXPECT_EQ(bare.toJSON().keys(), QStringList{"createCaseRequest"});
    EXPECT_FALSE(request.value("CaseInfo").toObject().contains("CaseType"));
    EXPECT_EQ(request.value("CaseInfo").toObject().value("CaseOnsiteContactNumber").toString(), QStringLiteral("98765432"));
    // QJsonObject returns its keys sorted, so the expected names are in alphabetical order. With
    // no coordinate given, the latitude and longitude keys are left out, not sent as null.
    EXPECT_EQ(request.value("CaseLocation").toObject().keys(),
              (QStringList{"LocationCity", "LocationPostalCode", "LocationStreet"}));
    // Without a destination the key itself is missing.
    EXPECT_FALSE(request.contains("CaseDestination"));
    EXPECT_EQ(request.value("CaseObject").toObject().value("RegistrationNumber").toString(), QStringLiteral("AB12345"));

    // The location takes street, city, postal code and then a coordinate, while the destination
    // takes a description before its street and has no city among its first three.
    FalckCreateCaseRequestBody placed({""}, {"", ""}, {"", "", "", FalckCoordinate{60, 10.5}},
                                      FalkCaseDestination{"Verksted", "Veien 2", "0580", std::nullopt}, {""});
    // The reference decides the case type: this one holds RSA among other letters, and "RSA" is
    // expected in the body.
    placed.partnerReference = QStringLiteral("xxEPSxxRSA");
    const QJsonObject second = placed.toJSON().value("createCaseRequest").toObject();
    EXPECT_EQ(second.value("CaseInfo").toObject().value("CaseType").toString(), QStringLiteral("RSA"));
    EXPECT_TRUE(second.value("CaseLocation").toObject().value("LocationLatitude").isDouble());
    // The fourth value of the destination is not given, so just the three keys with a text appear.
    EXPECT_EQ(second.value("CaseDestination").toObject().keys(),
              (QStringList{"DestinationDescription", "DestinationPostalCode", "DestinationStreet"}));
}

TEST(CarRecords, CaseIdsAndNumbersArePercentEncodedIntoPaths)
{
    // The slash and the question mark in the case id become %2F and %3F, while the dots stay.
    // Unencoded, the slashes would split the id into more path segments and the question mark
    // would start a query.
    EXPECT_EQ(CIChatNetworkRouter::ConfirmPSVWorkshop("80001", "1", "PSV/../x?y", {}).path(),
              QStringLiteral("ip-web/skader/psv/80001/1/PSV%2F..%2Fx%3Fy/verksted"));
    EXPECT_EQ(CIChatNetworkRouter::OrderRoadsideAssistance("80001", "1/2", {}).path(),
              QStringLiteral("ip-web/skader/veihjelp/80001/1%2F2"));
}

TEST(CarRecords, ReportsStartAsTheirKindSays)
{
    // For a collision the workshops have not been fetched, which is an empty optional. The glass
    // report below starts with an empty list instead, which counts as fetched with none found, so
    // code must keep the two apart.
    AR1000Report collision(QStringLiteral("mv"));
    EXPECT_EQ(collision.accountable, AccountableParty::Unknown);
    EXPECT_FALSE(collision.carDrivable);
    EXPECT_FALSE(collision.fetchedWorkshops);
    EXPECT_TRUE(collision.singleInputStore.isEmpty());
    AR9000Report glass(QStringLiteral("mv"));
    ASSERT_TRUE(glass.fetchedWorkshops);
    EXPECT_TRUE(glass.fetchedWorkshops->empty());
    EXPECT_TRUE(glass.carDrivable);
    // Cast to the base first, as code holding the current report sees it. A glass report is not a
    // CIDamageReport, so such a cast must be checked for null.
    EXPECT_FALSE(dynamic_cast<CIDamageReport *>(static_cast<IncidentReportType *>(&glass)));
    // An unknown raw value gives an empty result, not a default such as Unknown.
    EXPECT_FALSE(fromRawValue<AccountableParty>(QStringLiteral("me")));
    EXPECT_EQ(fromRawValue<AccountableParty>(QStringLiteral("Other")), AccountableParty::Other);
    // A car without a registration number sends "regnr" empty; no car risk, no payload.
    auto report = cartest::reportFor(QStringLiteral("AR2000"), QStringLiteral("MV020"));
    // The risk is swapped after the report was made; the payload is built from the risk the report
    // holds at the time of the call.
    report->risc = cartest::carRisc(false);
    // A missing key would give an undefined value, which differs from an empty text, so this also
    // proves that "regnr" is sent.
    EXPECT_EQ(report->createIncidentRequestPayload()->toJSON().value("besvarelse").toObject().value("regnr"), QJsonValue(""));
    report->risc.reset();
    EXPECT_FALSE(report->createIncidentRequestPayload());
}
