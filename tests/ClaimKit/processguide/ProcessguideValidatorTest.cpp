// The validators of typed answers: the pattern from the back end, the identity-number check, the
// bounds, and the input check the text controls use.
#include "GuideFixtures.h"
#include "../core/QtPrinters.h"

#include "ClaimKit/processguide/document/ProcessguideValidator.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace ck;
using guidetest::json;

namespace {

// Builds a validator the way the back end describes one, as a JSON object. The result of fromJson
// is dereferenced at once, so type and pattern must be readable here; the cases that expect a
// refusal call fromJson themselves.
ProcessguideValidator validator(const QString &pattern, DataType dataType = DataType::String,
                                const QString &type = QStringLiteral("RegularExpressionValidator"),
                                const QJsonObject &extra = {})
{
    QJsonObject object{{"type", type}, {"pattern", pattern}};
    // Extra keys go in last, so an extra "type" or "pattern" would replace the one given as an
    // argument.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return *ProcessguideValidator::fromJson(object, dataType);
}

// The bounds are passed as text because that is the form the validator reads; RangeTest shows that
// JSON numbers leave it without constraints.
ProcessguideValidator integerBetween(const char *min, const char *max)
{
    return validator("^[0-9]+$", DataType::Integer, "RegularExpressionValidator",
                     QJsonObject{{"constraints", QJsonObject{{"min", min}, {"max", max}}}});
}

} // namespace

TEST(ProcessguideValidator, ReadingAndPatternCleaning)
{
    // Type and pattern must both be there, and the type must be a string: the number 1 is refused
    // even beside a good pattern.
    EXPECT_FALSE(ProcessguideValidator::fromJson(json(R"({"type": "X"})"), DataType::String));
    EXPECT_FALSE(ProcessguideValidator::fromJson(json(R"({"pattern": "a"})"), DataType::String));
    EXPECT_FALSE(ProcessguideValidator::fromJson(json(R"({"type": 1, "pattern": "a"})"), DataType::String));
    // At most one slash goes from each end, so "//x//" keeps its inner pair as "/x/" and a lone
    // "/" becomes empty. A slash in the middle stays. The closing slash goes even after a
    // backslash, which leaves "a\".
    const struct {
        const char *raw;
        const char *cleaned;
    } patterns[] = {{"/abc/", "abc"}, {"/abc", "abc"}, {"abc/", "abc"}, {"/", ""}, {"a/b", "a/b"}, {"//x//", "/x/"}, {"/a\\/", "a\\"}};
    for (const auto &p : patterns)
        EXPECT_EQ(validator(p.raw).pattern(), QString::fromLatin1(p.cleaned)) << p.raw;
}

TEST(ProcessguideValidator, PatternTestFindsAMatchAnywhereIgnoringCase)
{
    // The row with enclosing slashes only passes if they are removed before compiling, and its
    // lower-case letters only match [A-Z] because case is ignored.
    const struct {
        const char *pattern;
        const char *input;
        bool passes;
    } cases[] = {
        {"abc", "ABC", true},
        {"abc", "xxabcxx", true},        // no anchors of its own: a part matches
        {"^abc$", "xxabcxx", false},
        {"/^[A-Z]{5}[0-9]{5}$/", "oslsk12345", true},
        {"^[0-9]+$", "12a", false},
        {"(", "", false},                // does not compile: rejects everything, the empty text too
        {"(", "(", false},
        {"[a-", "a", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(validator(c.pattern).validate(c.input), c.passes) << c.pattern << " / " << c.input;
    // validate gives false both for a mismatch and for a pattern that does not compile; isUsable
    // tells the two apart.
    EXPECT_FALSE(validator("(").isUsable());
    EXPECT_TRUE(validator("^a$").isUsable());
}

TEST(ProcessguideValidator, SlowPatternGivesUpInsteadOfFreezingTheKeyboard)
{
    // Catastrophic backtracking: without a limit this match runs for tens of seconds.
    const ProcessguideValidator slow = validator("(a+)+$");
    // The 28 letters can be cut into runs in 2^27, about 134 million, ways, and the b at the end
    // makes $ fail after each of them.
    const QString input = QString(28, QLatin1Char('a')) + QLatin1Char('b');
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(slow.validate(input));
    EXPECT_LT(timer.elapsed(), 2000);
    // The same object is asked again, so a match that was given up must not spoil the next one.
    EXPECT_TRUE(slow.validate(QStringLiteral("aaa"))); // short work still matches
}

TEST(ProcessguideValidator, PersonnummerReplacesThePattern)
{
    // The pattern cannot match any number, so a pass below proves that the custom check ran in its
    // place.
    const ProcessguideValidator person = validator("^never$", DataType::String, "PersonnummerValidator");
    EXPECT_TRUE(person.customValidation());
    // The last digit is a modulo 11 check digit: the weighted sum of the first ten digits is 209,
    // which is 19 times 11, so it must be 0. With 1 in its place the number fails.
    EXPECT_TRUE(person.validate("20017998510"));
    EXPECT_FALSE(person.validate("20017998511"));
    // This validator has a custom check but no ValidationType, so the two must not be taken for
    // the same thing.
    EXPECT_FALSE(person.validationType());
    // A broken pattern does not matter when a custom check takes its place.
    EXPECT_TRUE(validator("(", DataType::String, "PersonnummerValidator").isUsable());
}

TEST(ProcessguideValidator, TypesAndMessages)
{
    using T = ProcessguideValidator::ValidationType;
    EXPECT_EQ(validator("a", DataType::String, "NorwegianBankAccountNumberValidator").validationType(), T::NorwegianBankAccountNumberValidator);
    EXPECT_EQ(validator("a", DataType::String, "DateValidator").validationType(), T::DateValidator);
    // An unknown type name is no error: the validator has no ValidationType and still tests by its
    // pattern.
    EXPECT_FALSE(validator("a", DataType::String, "SomeOtherValidator").validationType());
    EXPECT_TRUE(validator("a", DataType::String, "SomeOtherValidator").validate("a"));
    EXPECT_EQ(ProcessguideValidator::errorMessage(T::NorwegianBankAccountNumberValidator), "Kontonummeret er ugyldig. Prøv igjen.");
    EXPECT_EQ(ProcessguideValidator::errorMessage(T::DateValidator), "Datoen er ikke gyldig. Prøv igjen.");
    EXPECT_EQ(ProcessguideValidator::errorMessage(T::RegularExpressionValidator), "Tallet er ikke gyldig. Prøv igjen.");
}

TEST(ProcessguideValidator, RangeTest)
{
    // Both bounds belong to the range; 0 and 11 are the nearest numbers outside it.
    const ProcessguideValidator oneToTen = integerBetween("1", "10");
    for (qint64 inRange : {1, 5, 10})
        EXPECT_TRUE(oneToTen.isInRange(inRange)) << inRange;
    for (qint64 outside : {0, 11, -1})
        EXPECT_FALSE(oneToTen.isInRange(outside)) << outside;
    // No constraints, bounds given as numbers, constraints of another type: no range.
    EXPECT_FALSE(validator("a", DataType::Integer).isInRange(5));
    // Bounds given as numbers drop the constraints as a whole, they are not converted.
    const auto numbers = validator("a", DataType::Integer, "X", json(R"({"constraints": {"min": 1, "max": 10}})"));
    EXPECT_FALSE(numbers.constraints());
    EXPECT_FALSE(validator("a", DataType::Integer, "X", json(R"({"constraints": [1]})")).constraints());
    EXPECT_FALSE(validator("a", DataType::Integer, "X", json(R"({"constraints": null})")).constraints());
    // Bounds that are no integers, upside down, or a type other than Integer: never in range.
    EXPECT_FALSE(integerBetween("1.5", "10").isInRange(5));
    // Reversed bounds are not swapped: 5 lies between 1 and 10 and is still refused.
    EXPECT_FALSE(integerBetween("10", "1").isInRange(5));
    // These bounds would hold 5 for an Integer; the data type alone makes the answer false.
    EXPECT_FALSE(validator("a", DataType::Double, "X", json(R"({"constraints": {"min": "1", "max": "10"}})")).isInRange(5));
}

TEST(ProcessguideValidator, InputCheckOfTypedAnswers)
{
    // Without constraints isInRange is false, yet accepts must take "42", so it may ask for the
    // range only when there is one. The pattern ".*" lets "fire" through, which leaves the refusal
    // to the whole-number check. "+5" is five and within 1 to 10, so there it is the pattern that
    // refuses.
    const struct {
        const char *name;
        ProcessguideValidator validator;
        const char *input;
        bool accepted;
    } cases[] = {
        // An Integer validator without a range takes every whole number (it used to take none).
        {"integer, no range", validator("^[0-9]+$", DataType::Integer), "42", true},
        {"integer, no range, not a number", validator(".*", DataType::Integer), "fire", false},
        {"integer in range", integerBetween("1", "10"), "10", true},
        {"integer out of range", integerBetween("1", "10"), "11", false},
        {"integer failing the pattern", integerBetween("1", "10"), "+5", false},
        {"text by pattern", validator("^[0-9]{11}$"), "12345678901", true},
        {"text by pattern, too short", validator("^[0-9]{11}$"), "1234", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.validator.accepts(c.input), c.accepted) << c.name;
}
