/*
 * Checks two layers of text validation: the eleven-digit number validator with its check digits,
 * and the general validator that uses either a regular expression or a custom rule. Tables pair
 * inputs with expected results, so a new case is one more row. The last test joins the layers by
 * using the number validator as the custom rule of a pattern validator.
 */
#include "QtPrinters.h"

#include <ClaimKit/core/PersonnummerValidator.h>
#include <ClaimKit/core/Validation.h>

#include <gtest/gtest.h>

using namespace ck;

TEST(PersonnummerValidator, RealFormatTable)
{
    // Length is judged before content, and spaces are not trimmed: a leading space makes twelve
    // characters and gives this message, while ten digits and a trailing space make eleven and
    // give the unreadable one.
    const QString length = QStringLiteral("Personnummeret må være 11 siffer.");
    const QString unreadable = QStringLiteral("Kunne ikke validere personnummeret.");
    const QString invalid = QStringLiteral("Personnummeret er ugyldig.");
    // Valid numbers and their one-digit-off neighbours were cross-checked with python-stdnum's
    // no.fodselsnummer; the date part plays no role here, so 00000000000 passes too.
    const struct {
        const char *text;
        // No value means the number is valid; otherwise this is the exact message expected.
        std::optional<QString> failure;
    } cases[] = {
        {"20017998510", std::nullopt},
        {"25050852493", std::nullopt},
        {"01075692001", std::nullopt},
        {"28019854819", std::nullopt},
        {"16035596503", std::nullopt},
        {"00000000000", std::nullopt},
        {"20017998511", invalid},
        {"25050852494", invalid},
        {"01075692002", invalid},
        {"40000000000", invalid}, // first sum leaves remainder 1: no tenth digit can match
        {"40000000010", invalid},
        {"", length},
        {"2001799851", length},
        {"200179985100", length},
        {" 20017998510", length},
        {"2001799851 ", unreadable},
        {"2001799851a", unreadable},
        {"20017 98510", unreadable},
        {"-2001799851", unreadable},
        {"2001799851\u0663", unreadable}, // an Arabic-Indic digit is no digit here
    };
    PersonnummerValidator validator;
    for (const auto &c : cases) {
        const auto result = validator.validate(QString::fromUtf8(c.text));
        if (c.failure)
            EXPECT_EQ(result, ValidationResult::Failure(c.failure)) << c.text;
        else
            EXPECT_EQ(result, ValidationResult::Success()) << c.text;
    }
    // A letter with a combining mark is one character: eleven of them is the right length.
    EXPECT_EQ(validator.validate(QString::fromUtf8("e\u0301234567890x")), ValidationResult::Failure(unreadable));
}

TEST(PersonnummerValidator, SumRaisesOnShortOrNonDigitText)
{
    // The weights 3, 7, 6, 1, 8, 9, 4, 5, 2 give 6+0+0+1+56+81+36+40+10 = 230. That leaves 10 when
    // divided by 11, so the tenth digit must be 11 - 10 = 1, as in 20017998510.
    EXPECT_EQ(PersonnummerValidator::sum("200179985", PersonnummerValidator::firstFactors()), 230);
    EXPECT_THROW(PersonnummerValidator::sum("2001", PersonnummerValidator::firstFactors()), ValidationError);
    // Long enough for the nine factors, so it is the letter that raises the error here.
    EXPECT_THROW(PersonnummerValidator::sum("2001x99851", PersonnummerValidator::firstFactors()), ValidationError);
}

namespace {
// Turns the overridable parts into plain fields, so a test can change them between calls. With
// rule left null the pattern decides.
struct PatternValidator : StringValidateable {
    QString value;
    unsigned options = unsigned(RegularExpressionOption::CaseInsensitive);
    std::shared_ptr<CustomValidationType> rule;
    QString pattern() const override { return value; }
    unsigned regularExpressionOptions() const override { return options; }
    std::shared_ptr<CustomValidationType> customValidation() const override { return rule; }
};
// Ignores the text, so the outcome shows whether the rule or the pattern was asked.
struct FixedRule : CustomValidationType {
    ValidationResult answer;
    explicit FixedRule(ValidationResult a) : answer(std::move(a)) {}
    ValidationResult validate(const QString &) override { return answer; }
};
} // namespace

TEST(StringValidateable, PatternsMatchAnywhereWithIcuSemantics)
{
    const struct {
        const char *pattern;
        const char *input;
        bool valid;
    } cases[] = {
        {"[a-z]", "ABC", true},   // case-insensitive by default
        {"[0-9]", "abc1", true},  // a match anywhere
        {"^[0-9]+$", "abc1", false},
        {"^$", "", true},
        {"(", "", false},          // does not compile: rejects everything
        {"(", "(", false},
        {"x", "\U0001F600x", true}, // searched past a surrogate pair
        {"^\\p{L}+$", "Ærlig", true},
        {"^[0-9]{4}$", "0150", true},
        {"^[0-9]{4}$", "01500", false},
    };
    for (const auto &c : cases) {
        PatternValidator validator;
        validator.value = QString::fromUtf8(c.pattern);
        EXPECT_EQ(validator.validate(QString::fromUtf8(c.input)), c.valid) << c.pattern << " / " << c.input;
    }
    PatternValidator caseSensitive;
    caseSensitive.value = "[a-z]";
    // No options set, so the default that let [a-z] match ABC in the table no longer applies.
    caseSensitive.options = 0;
    EXPECT_FALSE(caseSensitive.validate("ABC"));
    // Ignoring case has to work beyond ASCII as well: Ø matches the ø in the set.
    EXPECT_TRUE(ContainsACharacterValidation("[a-zæøå]").validate("Ø"));
}

TEST(StringValidateable, CustomRuleReplacesThePattern)
{
    PatternValidator validator;
    // The pattern would refuse this text and the rule accepts it. Below, the roles are swapped: .*
    // matches but the rule refuses. Together they show that the pattern has no say in either
    // direction.
    validator.value = "^never$";
    validator.rule = std::make_shared<FixedRule>(ValidationResult::Success());
    EXPECT_TRUE(validator.validate("anything"));
    validator.value = ".*";
    validator.rule = std::make_shared<FixedRule>(ValidationResult::Failure("Feil"));
    EXPECT_FALSE(validator.validate("anything"));
    // The pattern is still .*, so the refusal of the number ending in 1 can only come from the
    // check digits.
    validator.rule = std::make_shared<PersonnummerValidator>();
    EXPECT_TRUE(validator.validate("20017998510"));
    EXPECT_FALSE(validator.validate("20017998511"));
}
