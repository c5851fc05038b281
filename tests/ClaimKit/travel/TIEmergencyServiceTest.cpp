/*
 * Checks how emergency services are read from the back end's search answer, how they are sorted
 * and labelled by distance, and what a new travel report holds. The reading tests start from one
 * complete JSON object and change a single key at a time, so a failure points to that key.
 * Required fields refuse the whole object, while optional ones fall back to empty.
 */
#include "ClaimKit/travel/TIEmergencyService.h"
#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/travel/EmergencyServiceDistance.h"

#include "../core/QtPrinters.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ck;

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Holds each key the reader looks at, and "extra", an unknown key that must not disturb the
// reading.
const char *const kComplete = R"({"id": 4711, "name": "Hospiten Roca", "address": "Calle Mar Mediterráneo 7",
    "postalCode": "35100", "city": "Maspalomas", "country": "Spania", "services": ["Akuttmottak"],
    "primaryType": "Sykehus", "status": ["Preferred Medical", "Public"], "latitude": 27.7595, "longitude": -15.5687,
    "phoneNumbers": ["+34928769004", "+34928769005"], "extra": true})";

// Gives the complete object with one key replaced; QJsonValue::Undefined removes the key, which is
// how the table below says "missing".
QJsonObject completeWith(const char *key, const QJsonValue &value)
{
    QJsonObject json = object(kComplete);
    if (value.isUndefined())
        json.remove(QLatin1String(key));
    else
        json.insert(QLatin1String(key), value);
    return json;
}

} // namespace

TEST(TIEmergencyService, ReadsTheSearchAnswersObjects)
{
    const auto read = TIEmergencyService::fromJSON(object(kComplete));
    ASSERT_TRUE(read);
    // The id arrives as a JSON number and is kept as text. The same digits sent as a string are
    // refused below.
    EXPECT_EQ(read->id, "4711");
    EXPECT_EQ(read->adress, QString("Calle Mar Mediterráneo 7"));
    EXPECT_EQ(read->postalCode, QString("35100"));
    EXPECT_EQ(read->name, "Hospiten Roca");
    EXPECT_EQ(read->phoneNumbers, (QStringList{"+34928769004", "+34928769005"}));
    EXPECT_EQ(read->status, (std::vector<ProviderStatus>{ProviderStatus::PreferredMedical, ProviderStatus::Public}));
    ASSERT_TRUE(read->primaryType);
    // The answer names the primary type by text only, so there is a name and no id.
    EXPECT_FALSE(read->primaryType->id);
    EXPECT_EQ(read->primaryType->name, "Sykehus");
    EXPECT_DOUBLE_EQ(read->coordinate().latitude(), 27.7595);

    struct Case {
        const char *what;
        QJsonObject json;
        bool read;
    };
    // Latitude must lie within 90 and longitude within 180 degrees of zero, so 200 and -181 fail.
    // Status must be there but may be empty. A wrong entry in services refuses the provider,
    // whereas odd phone numbers do not.
    const Case cases[] = {
        {"id as a string of digits", completeWith("id", "4711"), false},
        {"no name", completeWith("name", QJsonValue::Undefined), false},
        {"no latitude (a provider without a position)", completeWith("latitude", QJsonValue::Undefined), false},
        {"latitude off the globe", completeWith("latitude", 200), false},
        {"longitude off the globe", completeWith("longitude", -181), false},
        {"a service that is no text", completeWith("services", QJsonArray{"Akuttmottak", 3}), false},
        {"primary type missing", completeWith("primaryType", QJsonValue::Undefined), false},
        {"status missing", completeWith("status", QJsonValue::Undefined), false},
        {"empty status", completeWith("status", QJsonArray{}), true},
        {"phone numbers as one string", completeWith("phoneNumbers", "+34928769004"), true},
        {"phone numbers with a number", completeWith("phoneNumbers", QJsonArray{"+34", 928769004}), true},
        {"no address", completeWith("address", QJsonValue::Undefined), true},
        {"latitude a whole number", completeWith("latitude", 60), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TIEmergencyService::fromJSON(c.json).has_value(), c.read) << c.what;

    // Phone numbers in the wrong form are dropped and the provider is kept, so callers must cope
    // with an empty list.
    EXPECT_TRUE(TIEmergencyService::fromJSON(completeWith("phoneNumbers", "+34928769004"))->phoneNumbers.isEmpty());
    EXPECT_FALSE(TIEmergencyService::fromJSON(completeWith("address", QJsonValue::Undefined))->adress);
    EXPECT_EQ(TIEmergencyService::fromJSON(completeWith("latitude", 60))->latitude, 60.0);
    // An unknown status is left out, and the known one beside it stays.
    EXPECT_EQ(TIEmergencyService::fromJSON(completeWith("status", QJsonArray{"Public", "Sponset"}))->status,
              std::vector<ProviderStatus>{ProviderStatus::Public});
    // A search answer keeps the providers it can read, in order.
    EXPECT_EQ(TIEmergencyService::listFromJSON(QJsonArray{object(kComplete), completeWith("id", "1"), QJsonValue(3)}).size(), 1u);
}

TEST(EmergencyServiceDistance, NearestFirstAndListTexts)
{
    const QGeoCoordinate traveller(27.76, -15.57);
    // The longitude is the traveller's own, so the distance depends on latitude alone. One degree
    // is about 111.2 km, which makes 2.5 km an offset of about 0.0225 degrees.
    auto at = [](const char *name, double latitude) {
        TIEmergencyService made;
        made.name = name;
        made.latitude = latitude;
        made.longitude = -15.57;
        return made;
    };
    // 2.5, 0.8 and 1.1 km north of the traveller.
    const auto ordered = emergencyservicedistance::orderedByDistance(
        {at("2.5", 27.76 + 2.5 / 111.2), at("0.8", 27.76 + 0.8 / 111.2), at("1.1", 27.76 + 1.1 / 111.2)}, traveller);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0].name, "0.8");
    EXPECT_EQ(ordered[1].name, "1.1");
    EXPECT_EQ(ordered[2].name, "2.5");

    // One decimal with a comma and no thousands separator: 3456 m is 3.456 km and becomes "3,5
    // km". 2050 m lies on the edge between two decimals and is shown as "2,0 km".
    const std::pair<double, const char *> texts[] = {{2050, "2,0 km"}, {3456, "3,5 km"}, {12, "0,0 km"}, {0, "0,0 km"},
                                                     {1234567, "1234,6 km"}};
    for (const auto &[metres, text] : texts)
        EXPECT_EQ(emergencyservicedistance::listText(metres), QString::fromUtf8(text)) << metres;
}

TEST(TIGenericReport, StartsWithoutEmergencyHelp)
{
    TIGenericReport report(QStringLiteral("re"));
    // The list of services is present but empty from the start, while the selected service and
    // type are absent until chosen.
    ASSERT_TRUE(report.fetchedEmergencyServices);
    EXPECT_TRUE(report.fetchedEmergencyServices->empty());
    EXPECT_FALSE(report.selectedEmergencyService);
    EXPECT_FALSE(report.selectedEmergencyServiceType);
    EXPECT_TRUE(report.additionalPayloadParameters.isEmpty());
}
