/*
 * Checks how payouts, provider types, statuses and data types are read from JSON or raw text, and
 * which inputs are refused. Each test feeds literals to a parser whose result may be empty, then
 * either expects no value or looks at the parsed one. The tests share no state, so they can run in
 * any order.
 */
#include "ClaimKit/model/ValueRecords.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ck;

namespace {
// Malformed text gives an empty object here, not a failure, so a case that expects a refusal must
// be well-formed JSON to prove its point.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }
} // namespace

TEST(ValueRecords, PayoutsNeedTwoNumbers)
{
    const auto zero = ClaimPayout::fromJSON(object(R"({"utbetalingsdato":0,"belop":100})"));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->payoutDate, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(ClaimPayout::fromJSON(object(R"({"utbetalingsdato":1500,"belop":-3})"))->payoutDate.toMSecsSinceEpoch(), 1500);
    // Refused are a missing amount, an amount sent as text, a missing date, and a date of 1e300
    // milliseconds, which no 64-bit count can hold.
    for (const char *bad : {R"({"utbetalingsdato":0})", R"({"utbetalingsdato":0,"belop":"100"})", R"({"belop":1})",
                            R"({"utbetalingsdato":1e300,"belop":1})"})
        EXPECT_FALSE(ClaimPayout::fromJSON(object(bad))) << bad;
}

TEST(ValueRecords, ProviderTypesAndTheirWords)
{
    EXPECT_FALSE(ProviderType::fromJSON(object(R"({"id":"14","name":"Sykehus"})")));
    EXPECT_FALSE(ProviderType::fromJSON(object(R"({"id":14})")));
    const struct {
        std::optional<qint64> id;
        const char *singular;
        const char *plural;
    } cases[] = {{14, "sykehus", "sykehus"}, {10, "legevakt", "legevakter"},
                 {std::nullopt, "behandlingssted", "behandlingssteder"}, {7, "Tannlege", "Tannlege"}};
    // Ids 14 and 10 and a missing id override the name passed in; id 7 has no words of its own, so
    // its name serves unchanged as singular and plural.
    for (const auto &c : cases) {
        const ProviderType type(c.id, QStringLiteral("Tannlege"));
        EXPECT_EQ(type.displayName(), QString::fromUtf8(c.singular));
        EXPECT_EQ(type.displayName(true), QString::fromUtf8(c.plural));
    }
    EXPECT_EQ(ProviderType::fromJSON(object(R"({"id":14,"name":"Sykehus"})"))->displayName(), QStringLiteral("sykehus"));
}

TEST(ValueRecords, StatusesAndDataTypesMatchTheirExactText)
{
    EXPECT_EQ(fromRawValue<ProviderStatus>(QStringLiteral("Preferred Doctor/Clinic")), ProviderStatus::PreferredDoctor);
    EXPECT_FALSE(fromRawValue<ProviderStatus>(QStringLiteral("public")));
    // Part of the text is not enough, just as the lower-case "public" above is no match.
    EXPECT_FALSE(fromRawValue<ProviderStatus>(QStringLiteral("Preferred Doctor")));
    for (const char *numeric : {"Integer", "Double", "Float"})
        EXPECT_EQ(keyboardType(*fromRawValue<DataType>(QString::fromLatin1(numeric))), KeyboardType::NumbersAndPunctuation);
    EXPECT_EQ(keyboardType(*fromRawValue<DataType>(QStringLiteral("DateTime"))), KeyboardType::Default);
    EXPECT_FALSE(fromRawValue<DataType>(QStringLiteral("string")));
}
