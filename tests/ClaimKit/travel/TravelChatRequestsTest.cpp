/*
 * Checks the requests of the travel chat against the sandbox back end, and the reading of a claim
 * details answer without any back end. The sandbox test sends one request at a time and waits for
 * its callback, because it inspects the last request recorded. The ClaimDetailsAnswer tests hand
 * JSON, a date for today and a start amount straight to readClaimDetails and look at the amount,
 * text and error it passes on.
 */
#include "../core/QtPrinters.h"
#include "../core/SandboxFixture.h"

#include <ClaimKit/calculator/CalculatorRequests.h>
#include <ClaimKit/travel/TravelChatRequests.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

using namespace ck;

namespace {

// A fatal assertion returns from this helper only, which must therefore return void; after a
// timeout the calling test is marked failed but carries on with its next line.
template <typename Done>
void waitFor(Done &&done)
{
    ASSERT_TRUE(QTest::qWaitFor(done, 15000));
}

} // namespace

TEST_F(SandboxTest, TravelListsAndSms)
{
    std::optional<QJsonArray> types;
    TravelChatRequests::fetchEmergencyProviderTypes([&](const QJsonArray &list, const auto &) { types = list; });
    waitFor([&] { return types.has_value(); });
    EXPECT_EQ(types->size(), 3);
    std::optional<QJsonArray> hospitals;
    TravelChatRequests::searchEmergencyProviders(14, 28.1, -15.45, [&](const QJsonArray &list, const auto &) { hospitals = list; });
    waitFor([&] { return hospitals.has_value(); });
    EXPECT_EQ(hospitals->size(), 2);
    EXPECT_EQ(backEndRequests().last().toObject().value("path").toString(), "/ip-web/skader/sos/search/14/28.1/-15.45");

    TravelChatRequests::EmergencyServiceContact service{"Hospiten Roca", std::nullopt, "Spania", "Maspalomas", std::nullopt, {}};
    const QJsonObject body = TravelChatRequests::smsConfirmationBody(service);
    // value() gives Undefined, not Null, for a missing key, so these checks also require that the
    // keys are sent with an explicit null.
    EXPECT_TRUE(body.value("address").isNull());
    EXPECT_TRUE(body.value("postalCode").isNull());
    EXPECT_TRUE(body.value("phoneNumber").isNull());
    std::optional<bool> sent;
    TravelChatRequests::sendSMSConfirmation("72380952", "83027466", "41234567", service, [&](bool s, const auto &) { sent = s; });
    waitFor([&] { return sent.has_value(); });
    EXPECT_TRUE(*sent);
    const QJsonObject sms = backEndRequests().last().toObject();
    EXPECT_EQ(sms.value("path").toString(), "/ip-web/skader/sos/72380952/83027466/bekreft/41234567");
    // The sandbox records the body as text; parsing it first makes the comparison independent of
    // key order and white space.
    EXPECT_EQ(QJsonDocument::fromJson(sms.value("body").toString().toUtf8()).object(), body);
    // The customer's phone number stays out of the log.
    EXPECT_FALSE(log->allText().contains("41234567"));

    std::optional<bool> saved;
    setFrameworkDelegate(nullptr);
    CalculatorRequests::saveClaimCalculator("1", "2", "3", {}, [&](bool s, const auto &) { saved = s; });
    EXPECT_EQ(saved, true); // demo: at once, nothing sent
    std::optional<std::vector<ClaimCalculator>> calculators;
    CalculatorRequests::fetchClaimCalculators("1", "2", "3", [&](std::vector<ClaimCalculator> list, const auto &) {
        calculators = std::move(list);
    });
    // No wait before this: without a delegate the callback has to run before fetchClaimCalculators
    // returns.
    ASSERT_TRUE(calculators);
    EXPECT_TRUE(calculators->empty()); // no report being collected
}

TEST(ClaimDetailsAnswer, PayoutsOfTodayAreSummed)
{
    // The same moment dates the payouts and is passed as today, so a run across midnight can't
    // separate the two.
    const QDateTime today = QDateTime::currentDateTime();
    auto payout = [](const QDateTime &date, qint64 amount) {
        return QJsonObject{{"utbetalingsdato", date.toMSecsSinceEpoch()}, {"belop", amount}};
    };
    struct Outcome {
        std::optional<qint64> amount;
        std::optional<QString> text;
        std::optional<RequestError> error;
    };
    auto run = [&](const QJsonObject &answer, qint64 start = 0) {
        Outcome outcome;
        TravelChatRequests::readClaimDetails(answer, today, start, [&](auto amount, auto text, const auto &error) {
            outcome = {amount, text, error};
        });
        return outcome;
    };
    const auto both = run({{"avslag", false}, {"utbetalinger", QJsonArray{payout(today, 1000), payout(today, 500)}}});
    EXPECT_EQ(both.amount, 1500);
    EXPECT_EQ(both.text, QString("1,6"));
    EXPECT_FALSE(both.error);
    // Same day of the month, another month: not paid today.
    const auto otherMonth = run({{"avslag", false}, {"utbetalinger", QJsonArray{payout(today.addMonths(-1), 700), payout(today, 300)}}});
    // Only the 300 of today counts; the 700 of a month ago is left out.
    EXPECT_EQ(otherMonth.amount, 300);
    // Payouts exist but none is from today, which gives the amount 0. An empty list, further down,
    // gives no amount at all.
    EXPECT_EQ(run({{"avslag", false}, {"utbetalinger", QJsonArray{payout(today.addDays(-2), 700)}}}).amount, 0);
    // The start amount is added to the sum: 960 + 40 = 1000.
    EXPECT_EQ(run({{"avslag", false}, {"utbetalinger", QJsonArray{payout(today, 40)}}}, 960).amount, 1000);
    const auto refused = run({{"avslag", true}, {"utbetalinger", QJsonArray{payout(today, 1000)}}});
    // A refused claim yields neither amount nor error, even with a payout dated today.
    EXPECT_FALSE(refused.amount || refused.text || refused.error);
    EXPECT_FALSE(run({{"avslag", false}, {"utbetalinger", QJsonArray{}}}).amount);
    const auto missing = run({{"utbetalinger", QJsonArray{}}});
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->kind(), RequestError::Kind::ModelJSONParsingError);
    EXPECT_EQ(missing.error->parsingText(), "No status or available payouts");
    EXPECT_TRUE(run({{"avslag", false}, {"utbetalinger", QJsonObject{}}}).error);
}

TEST(ClaimDetailsAnswer, ASumThatDoesNotFitIsNoAmount)
{
    const QDateTime today = QDateTime::currentDateTime();
    // Half is 2^62, so two of them make 2^63, one more than the largest qint64, while minus 2^63
    // is exactly the smallest. Values such as 2^62 - 1 don't fit a double, so they must be read as
    // integers.
    constexpr qint64 half = qint64(1) << 62;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    auto payouts = [&](std::initializer_list<qint64> amounts) {
        QJsonArray list;
        for (const qint64 amount : amounts)
            list.append(QJsonObject{{"utbetalingsdato", today.toMSecsSinceEpoch()}, {"belop", amount}});
        // Through the JSON text, as an answer arrives.
        const QJsonObject answer{{"avslag", false}, {"utbetalinger", list}};
        return QJsonDocument::fromJson(QJsonDocument(answer).toJson()).object();
    };
    struct Case {
        QJsonObject answer;
        qint64 start;
        std::optional<qint64> amount;
    };
    // In the third case (largest - 960) + 1 + 960 is one too many. In the fifth, three amounts
    // make 3 * 2^62 - 1, and the start of -2^62 brings that down to 2^63 - 1, the largest value.
    // The sixth passes 2^63 on the way but ends at 2^62, so an overflow halfway must not decide
    // the outcome.
    const Case cases[] = {
        {payouts({half, half}), 0, std::nullopt},
        {payouts({-half, -half, -half}), 0, std::nullopt},
        {payouts({largest - 960, 1}), 960, std::nullopt},
        {payouts({half, half - 1, half}), 0, std::nullopt},
        // Only the total has to fit, up to the largest amount, in any order.
        {payouts({half, half - 1, half}), -half, largest},
        {payouts({half, half, -half}), 0, half},
        {payouts({-half, -half, half, -half}), 0, std::numeric_limits<qint64>::min()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QJsonDocument(c.answer).toJson(QJsonDocument::Compact).toStdString());
        // Counted because an overflowing sum must still be answered, and answered once.
        int calls = 0;
        std::optional<qint64> amount;
        std::optional<QString> text;
        std::optional<RequestError> error;
        TravelChatRequests::readClaimDetails(c.answer, today, c.start, [&](auto a, auto t, const auto &e) {
            ++calls;
            amount = a;
            text = t;
            error = e;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(text.has_value(), c.amount.has_value());
        // A sum that doesn't fit is not reported as an error; amount and text are just absent
        // together.
        EXPECT_FALSE(error);
    }
}
