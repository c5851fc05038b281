// The sandbox refuses what the insurer's back end would refuse: path parameters that are not of
// their kind, and chat request bodies without their fields or with fields of another type. Its
// searches by position answer with what lies near the position asked for, and its routes of
// overlapping paths each answer their own.
#include "HttpsFetch.h"
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using testsupport::httpsFetch;
using testsupport::SandboxProcess;

namespace requestcheckstest {

// A field left out of a body.
const QJsonValue kAbsent(QJsonValue::Undefined);

class SandboxChecks : public testing::Test {
protected:
    static void SetUpTestSuite() { sandbox = new SandboxProcess; }
    static void TearDownTestSuite()
    {
        delete sandbox;
        sandbox = nullptr;
    }

    static testsupport::FetchResult send(const char *method, const QString &path, const QJsonObject &body = {})
    {
        const QByteArray json = QString::fromLatin1(method) == QLatin1String("GET") ? QByteArray()
                                                                                 : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return httpsFetch(sandbox->baseUrl() + path, SandboxProcess::caFile(), method, json, "application/json");
    }

    static QJsonObject with(QJsonObject object, const char *key, const QJsonValue &value)
    {
        if (value.isUndefined())
            object.remove(QLatin1String(key));
        else
            object.insert(QLatin1String(key), value);
        return object;
    }

    static SandboxProcess *sandbox;
};

SandboxProcess *SandboxChecks::sandbox = nullptr;

const QJsonObject kCaseByPosition{{"forsikringsnummer", "72380951"}, {"lopenummer", "3"},
                                  {"risikonr", "83027465"},          {"hendelsekode", "AR1010"},
                                  {"damage", "true"},                {"carDrivable", "false"},
                                  {"alreadyAtWorkshop", "false"},    {"latitude", "59.9138"},
                                  {"longitude", "10.0"}};
const QJsonObject kOrder{{"driverFirstName", "Kari"}, {"driverLastName", "Nordmann"}, {"driverPhone", "41234567"},
                         {"extraRequirements", QJsonArray()}, {"workshopId", "W-1021"}, {"workshopName", "Møllers Bil Økern"}};
const QJsonObject kSms{{"name", "Hospiten Roca"}, {"address", QJsonValue::Null}, {"country", "Spania"},
                       {"city", "Maspalomas"},    {"postalCode", "35100"},       {"phoneNumber", QJsonValue::Null}};

TEST_F(SandboxChecks, MalformedChatRequestsAreRefusedWithAReason)
{
    ASSERT_TRUE(sandbox->isRunning());
    const QString psv = QStringLiteral("/ip-web/skader/psv/72380951/3/mv?handleWorkshops=true");
    const QString order = QStringLiteral("/ip-web/skader/psv/72380951/3/PSV-2026-118734/verksted");
    const QString sms = QStringLiteral("/ip-web/skader/sos/72380952/83027466/bekreft/+4791234567");
    const QJsonObject byZipCode = with(with(with(kCaseByPosition, "latitude", kAbsent), "longitude", kAbsent), "zipCode", "0150");
    const struct {
        const char *method;
        QString path;
        QJsonObject body;
        long status;
        const char *reason; // a piece of the reason given
    } cases[] = {
        // What the chats send is taken.
        {"POST", psv, kCaseByPosition, 200, nullptr},
        {"POST", psv, byZipCode, 200, nullptr},
        {"POST", psv, with(byZipCode, "zipCode", ""), 200, nullptr},
        {"POST", order, kOrder, 200, nullptr},
        {"POST", order, with(with(with(kOrder, "workshopId", kAbsent), "workshopName", kAbsent), "useOtherWorkshop", true), 200, nullptr},
        {"POST", order, with(kOrder, "rentalClass", "B"), 200, nullptr},
        {"POST", "/ip-web/skader/veihjelp/72380951/3", {{"lokasjonFra", "Storgata 1, 0155 Oslo. Koordinater: 59.9138, 10.0"}}, 200, nullptr},
        {"POST", sms, kSms, 200, nullptr},
        {"GET", "/ip-web/skader/sos/search/14/27.76/-15.57", {}, 200, nullptr},
        {"GET", "/ip-web/skader/psv/glasskade/59.9138/10.7522", {}, 200, nullptr},
        {"GET", "/ip-web/skader/psv/glasskade/0150", {}, 200, nullptr},
        {"GET", "/ip-web/skader/72380952/83027466/prosessguide/2026-12-15", {}, 200, nullptr},
        // A decimal comma, a whole number without its point, letters where numbers belong.
        {"POST", psv, with(kCaseByPosition, "latitude", "59,9138.0"), 400, "latitude"},
        {"POST", psv, with(kCaseByPosition, "longitude", 10.0), 400, "longitude"},
        {"GET", "/ip-web/skader/sos/search/14/27%2C76.0/-15.57", {}, 400, "posisjonen"},
        {"GET", "/ip-web/skader/sos/search/14/27.76/-15", {}, 400, "posisjonen"},
        {"GET", "/ip-web/skader/sos/search/14/127.76/-15.57", {}, 400, "posisjonen"},
        {"GET", "/ip-web/skader/sos/search/sykehus/27.76/-15.57", {}, 400, "tjenestetypen"},
        {"GET", "/ip-web/skader/psv/glasskade/59%2C9138.0/10%2C7522.0", {}, 400, "posisjonen"},
        {"GET", "/ip-web/skader/psv/glasskade/Oslo", {}, 400, "postnummer"},
        {"POST", "/ip-web/skader/veihjelp/72380951/3", {{"lokasjonFra", "Storgata 1. Koordinater: 59,9138.0, 10,0"}}, 400, "koordinatene"},
        {"GET", "/ip-web/skader/72380952/83027466/prosessguide/15.12.2026", {}, 400, "dato"},
        {"GET", "/ip-web/skader/PSV-1/3", {}, 400, "forsikringsnummer"},
        // Bodies without their fields, or with fields of another type.
        {"POST", psv, with(kCaseByPosition, "carDrivable", false), 400, "carDrivable"},
        {"POST", psv, with(kCaseByPosition, "hendelsekode", kAbsent), 400, "hendelsekode"},
        {"POST", psv, with(kCaseByPosition, "lopenummer", "4"), 400, "adressen"},
        {"POST", psv, with(kCaseByPosition, "zipCode", "0150"), 400, "zipCode"},
        {"POST", "/ip-web/skader/psv/72380951/3/mv", kCaseByPosition, 400, "handleWorkshops"},
        {"POST", order, with(kOrder, "extraRequirements", "ingen"), 400, "extraRequirements"},
        {"POST", order, with(kOrder, "useOtherWorkshop", true), 400, "useOtherWorkshop"},
        {"POST", order, with(kOrder, "driverPhone", kAbsent), 400, "driverPhone"},
        {"POST", "/ip-web/skader/veihjelp/72380951/3", {{"fra", "Oslo"}}, 400, "lokasjonFra"},
        {"POST", sms, with(kSms, "city", QJsonValue::Null), 400, "city"},
        {"POST", sms, with(kSms, "phoneNumber", kAbsent), 400, "phoneNumber"},
        {"POST", "/ip-web/skader/sos/72380952/83027466/bekreft/ring-meg", kSms, 400, "telefonnummer"},
    };
    for (const auto &c : cases) {
        const auto result = send(c.method, c.path, c.body);
        const std::string which = std::string(c.method) + ' ' + c.path.toStdString() + ' '
            + QJsonDocument(c.body).toJson(QJsonDocument::Compact).toStdString();
        ASSERT_EQ(result.curlCode, 0) << result.error;
        EXPECT_EQ(result.status, c.status) << which << " -> " << result.body.toStdString();
        if (c.reason) {
            EXPECT_TRUE(QJsonDocument::fromJson(result.body).object().value("feilmelding").toString().contains(QLatin1String(c.reason)))
                << which << " -> " << result.body.toStdString();
        }
    }
}

TEST_F(SandboxChecks, SearchesAnswerFromThePositionAskedFor)
{
    ASSERT_TRUE(sandbox->isRunning());
    const auto names = [](const QString &path) {
        QStringList found;
        for (const QJsonValue &entry : QJsonDocument::fromJson(send("GET", path).body).array())
            found << entry.toObject().value("name").toString();
        return found;
    };
    // In Maspalomas both hospitals of Gran Canaria are near; with latitude and longitude swapped,
    // or from Oslo, none is.
    EXPECT_EQ(names("/ip-web/skader/sos/search/14/27.76/-15.57").size(), 2);
    EXPECT_TRUE(names("/ip-web/skader/sos/search/14/-15.57/27.76").isEmpty());
    EXPECT_TRUE(names("/ip-web/skader/sos/search/14/59.9138/10.7522").isEmpty());
    // So do the travel scenarios' routes where they answer as the insurer's.
    EXPECT_EQ(names("/__sandbox/travel/plain/ip-web/skader/sos/search/14/27.76/-15.57").size(), 2);
    EXPECT_TRUE(names("/__sandbox/travel/plain/ip-web/skader/sos/search/14/-15.57/27.76").isEmpty());
    // Glass workshops in Oslo: found from Oslo, not from Bergen.
    EXPECT_EQ(names("/ip-web/skader/psv/glasskade/59.9138/10.7522"), (QStringList{"Mobile Bilglass Oslo", "Ryds Bilglass Alnabru"}));
    EXPECT_TRUE(names("/ip-web/skader/psv/glasskade/60.3913/5.3221").isEmpty());
}

// The web login's landing page answers the paths under /ip-web/forsikringer/ but the risks', which
// the insurer API answers there, whichever of the two routes is installed first.
TEST_F(SandboxChecks, TheRisksAnswerBesideTheLoginsLandingPage)
{
    const auto risk = send("GET", QStringLiteral("/ip-web/forsikringer/72380951/risikoer/83027465"));
    EXPECT_EQ(risk.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(risk.body).object().value("risikonummer").toString(), "83027465")
        << risk.body.constData();
    EXPECT_EQ(send("GET", QStringLiteral("/ip-web/forsikringer/ping")).status, 302) << "without a session: to the login";
}

} // namespace requestcheckstest
