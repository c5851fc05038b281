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
        // Nor are characters that show nothing, alone or among blanks: zero-width and joining
        // characters, the soft hyphen, direction marks, the Mongolian vowel separator, the Hangul
        // fillers, a variation selector, a tag, control characters.
        {R"({"forsikringsnr": "1", "skadelopenr": "\u200b", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "\u2060", "skadelopenr": "2", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "2", "skadenr": " \u00ad "})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "\u200c\u200d\u200e", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "\u180e", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "\u3164 \u115f\u1160\uffa0", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "\ufe0f\ufeff", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "\udb40\udc20", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "\u0001\u007f\u0085", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "2", "skadenr": "\t\u200b\u0000"})", false, std::nullopt},
        // "." and ".." name no claim: an address drops the segment or climbs out of it.
        {R"({"forsikringsnr": "1", "skadelopenr": ".", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "..", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "..", "skadelopenr": "2", "skadenr": "3"})", false, std::nullopt},
        {R"({"forsikringsnr": "1", "skadelopenr": "2", "skadenr": "."})", false, std::nullopt},
        // A number with something to see in it is kept as sent, blanks and all.
        {R"({"forsikringsnr": "1", "skadelopenr": " 2\t", "skadenr": "3"})", true, std::nullopt, QStringLiteral(" 2\t")},
        {R"({"forsikringsnr": "1", "skadelopenr": "80001,2", "skadenr": "3"})", true, std::nullopt, QStringLiteral("80001,2")},
        {R"({"forsikringsnr": "1", "skadelopenr": "RE 12", "skadenr": "3"})", true, std::nullopt, QStringLiteral("RE 12")},
        {R"({"forsikringsnr": "1", "skadelopenr": "1.5", "skadenr": "3"})", true, std::nullopt, QStringLiteral("1.5")},
        {R"({"forsikringsnr": "1", "skadelopenr": "0", "skadenr": "3"})", true, std::nullopt, QStringLiteral("0")},
        {R"({"forsikringsnr": "1", "skadelopenr": "...", "skadenr": "3"})", true, std::nullopt, QStringLiteral("...")},
        {R"({"forsikringsnr": "1", "skadelopenr": "\u200b2", "skadenr": "3"})", true, std::nullopt, QString::fromUtf16(u"\u200b2")},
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
