#include "ChatTestSupport.h"

#include "ClaimKit/chat/CreateIncidentRequestPayload.h"
#include "ClaimKit/chat/CreatedIncidentResponse.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ck;
using chattest::json;

namespace {
CreateIncidentRequestPayload payload()
{
    CreateIncidentRequestPayload p;
    p.productCode = QStringLiteral("mv");
    // Early in the local day: in the suite's time zone (UTC+14) it is still the 16th in UTC, so a
    // date written in UTC instead of local time shows, whatever the hour of the run.
    p.incidentDate = QDateTime(QDate(2016, 5, 17), QTime(8, 30), QTimeZone::systemTimeZone());
    p.insuranceNumber = QStringLiteral("80001");
    p.riscNumber = QStringLiteral("2");
    p.topLevelIncidentPickerCode = QStringLiteral("AR2000");
    p.subLevelIncidentPickerCode = QStringLiteral("MV020");
    p.subLevelIncidentPickerProccessguideId = QStringLiteral("PG20");
    p.subLevelIncidentPickerAccidentGroup = QStringLiteral("G");
    return p;
}
} // namespace

TEST(CreateIncidentPayload, BodyHoldsTheFixedAnswersThenTheKindsOwn)
{
    const QJsonObject plain = payload().toJSON();
    EXPECT_EQ(plain, json(R"({"produktkode": "mv", "forsikringstakerPartref": "", "besvarelse": {
        "skadedato": "2016-05-17", "fnr": "80001", "rnr": "2", "regnr": "", "prosessguideId": "PG20",
        "hendelsekode": "AR2000", "ulykkeskode": "MV020", "ulykkesgruppe": "G"}})"));

    CreateIncidentRequestPayload withExtras = payload();
    withExtras.additionalPayloadParameters = json(R"({"regnr": "AB12345", "answers": "from the kind"})");
    EXPECT_EQ(withExtras.toJSON()["besvarelse"].toObject()["regnr"].toString(), QStringLiteral("AB12345"));
    EXPECT_EQ(withExtras.toJSON()["besvarelse"].toObject()["answers"].toString(), QStringLiteral("from the kind"));

    withExtras.processguideChoices = {json(R"({"questionCode": "Q1", "values": ["a"]})"), json(R"({"questionCode": "Q1", "values": ["b"]})")};
    const QJsonArray answers = withExtras.toJSON()["besvarelse"].toObject()["answers"].toArray();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[1].toObject()["values"].toArray()[0].toString(), QStringLiteral("b"));
}

TEST(CreatedIncidentAnswer, RequiresTheThreeNumbersAsTextsThatAreNotEmptyOrBlank)
{
    struct Case {
        const char *json;
        bool builds;
        std::optional<QString> deductible;
        QString running = QStringLiteral("2");
    };
    const Case cases[] = {
        {R"({"forsikringsnr": "1", "skadelopenr": "2", "skadenr": "3"})", true, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "2", "skadenr": "3", "egenandel": "4000", "x": 1})", true, QStringLiteral("4000")},
        {R"({"forsikringsnr": "1", "skadelopenr": "2", "skadenr": "3", "egenandel": 4000})", true, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": 2, "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "2"})", false, std::nullopt},
        // An empty number is as good as none: the claim's addresses are made of them.
        {R"({"forsikringsnr": "", "skadelopenr": "2", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "2", "skadenr": ""})", false, std::nullopt},
        // Blanks of any kind are no number either (spaces, a tab, a line feed, a no-break space).
        {R"({"forsikringsnr": "   ", "skadelopenr": "2", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "\t", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "2", "skadenr": " \n "})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "\u00a0", "skadenr": "3"})", false, std::nullopt},
        // A number with blanks around it is kept as sent.
        {R"({"forsikringsnr": "1", "skadelopenr": " 2\t", "skadenr": "3"})", true, std::nullopt, QStringLiteral(" 2\t")},
        {R"({"forsikringsnr": "1", "skadelopenr": "2", "skadenr": "3", "egenandel": ""})", true, QString("")},
    };
    for (const Case &c : cases) {
        const auto response = CreatedIncidentResponse::fromJson(json(c.json));
        ASSERT_EQ(response.has_value(), c.builds) << c.json;
        if (response) {
            EXPECT_EQ(response->claimNumber, QStringLiteral("3"));
            EXPECT_EQ(response->claimRunningNumber, c.running) << c.json;
            EXPECT_EQ(response->deductibleCost, c.deductible) << c.json;
        }
    }
}
