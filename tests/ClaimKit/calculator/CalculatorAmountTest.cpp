// Numbers as customers type them into a calculator's number columns, and the last check of a
// grid's answers before its result is kept: what is read, what reaches the back end, what is
// refused and what the customer is told.
#include "CalculatorFixtures.h"
#include "../chat/RiscFixtures.h"

#include "ClaimKit/calculator/CalculatorAmount.h"
#include "ClaimKit/calculator/CalculatorAnswerCheck.h"
#include "ClaimKit/calculator/CalculatorResults.h"
#include "ClaimKit/calculator/ClaimCalculatorEmbedableContentProvider.h"
#include "ClaimKit/calculator/ClaimCalculatorGridSource.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/TIGenericReport.h"

#include <gtest/gtest.h>

using namespace ck;
using namespace calctest;

// Each typed text is checked in three forms: the stored hundredths, the text for the back end and
// the text the customer sees. "1250.5" is held as 125050, goes out as "1250.50" and is shown with
// a decimal comma, so both texts have two decimals however many were typed.
TEST(CalculatorAmount, ReadsNorwegianAndPointDecimalsInHundredths)
{
    struct Case {
        const char *typed;
        qint64 hundredths;
        const char *wire;
        const char *shown;
    };
    const Case cases[] = {
        {"1250,50", 125050, "1250.50", "1\u00a0250,50 kr"},
        {"1250.5", 125050, "1250.50", "1\u00a0250,50 kr"},
        {" 1 250,05 ", 125005, "1250.05", "1\u00a0250,05 kr"},
        {"1\u00a0250\u00a0000", 125000000, "1250000.00", "1\u00a0250\u00a0000,00 kr"},
        {"0,1", 10, "0.10", "0,10 kr"},
        {"007", 700, "7.00", "7,00 kr"},
        // 0.1 + 0.2 in binary fractions is not 0.3; in hundredths it is.
        {"0,30", 30, "0.30", "0,30 kr"},
        {"999999999999,99", 99999999999999, "999999999999.99", "999\u00a0999\u00a0999\u00a0999,99 kr"},
    };
    for (const Case &c : cases) {
        const auto read = CalculatorAmount::parse(QString::fromUtf8(c.typed));
        // An assertion that ends the test, because the next lines dereference the result.
        ASSERT_TRUE(read) << c.typed;
        EXPECT_EQ(read->hundredths(), c.hundredths) << c.typed;
        EXPECT_EQ(read->wireText(), QString::fromUtf8(c.wire)) << c.typed;
        EXPECT_EQ(read->formatted(), QString::fromUtf8(c.shown)) << c.typed;
    }
    EXPECT_EQ(CalculatorAmount::parse("0,1")->hundredths() + CalculatorAmount::parse("0,2")->hundredths(),
              CalculatorAmount::parse("0,3")->hundredths());
}

TEST(CalculatorAmount, RefusesWithAReason)
{
    using F = CalculatorAmount::Fault;
    struct Case {
        const char *typed;
        F fault;
        // Cases that leave this out go through parse; those that set it go through parseWhole.
        bool whole = false;
    };
    // A point is read as a decimal sign, so "1.234" has three decimals and is not one thousand two
    // hundred and thirty-four. "12 34" fails because a group after a space must have three digits.
    // The 26-digit case would not fit in a qint64 and must still come out as TooLarge. "4.0" is
    // NotWhole although its value is whole: parseWhole refuses the decimals themselves.
    const Case cases[] = {
        {"", F::NotANumber},          {"abc", F::NotANumber},      {"-5", F::Negative},
        {"\u22125", F::Negative},     {"1.234,50", F::NotANumber}, {"1,2,3", F::NotANumber},
        {"12,345", F::TooManyDecimals}, {"1.234", F::TooManyDecimals}, {"12 34", F::NotANumber},
        {"12,", F::NotANumber},       {",5", F::NotANumber},       {"1e3", F::NotANumber},
        {"+5", F::NotANumber},        {"1234567890123", F::TooLarge}, {"99999999999999999999999999", F::TooLarge},
        {"12,5", F::NotWhole, true},  {"4.0", F::NotWhole, true},  {"-1", F::Negative, true},
    };
    for (const Case &c : cases) {
        // Starts with a fault other than the expected one, so the comparison below passes only if
        // the parser has written its own. A TooLarge case starts as NotANumber, the others as
        // TooLarge.
        F fault = F::TooLarge == c.fault ? F::NotANumber : F::TooLarge;
        const auto read = c.whole ? CalculatorAmount::parseWhole(QString::fromUtf8(c.typed), &fault)
                                  : CalculatorAmount::parse(QString::fromUtf8(c.typed), &fault);
        EXPECT_FALSE(read) << c.typed;
        EXPECT_EQ(fault, c.fault) << c.typed;
        EXPECT_FALSE(CalculatorAmount::message(fault).isEmpty());
    }
    // A whole number goes out without decimals, where parse would give "42.00".
    EXPECT_EQ(CalculatorAmount::parseWhole("42")->wireText(), "42");
}

namespace {

// Wraps one row as the list of rows that check and storeResult take. An empty row gives a grid of
// one row without answers, which is not the same as a grid without rows.
std::vector<std::vector<ClaimCalculatorAnswer>> oneRow(std::vector<ClaimCalculatorAnswer> row)
{
    return {std::move(row)};
}

} // namespace

TEST(CalculatorAnswerCheck, RewritesNumbersAndRefusesWhatCannotBeSaved)
{
    const ClaimCalculator calculator = expenses();
    QString reason;
    // An answer is its value followed by the id of its template. The row does not follow the
    // column order and has "amount" twice, and the checked row keeps the positions it was given.
    const auto checked = CalculatorAnswerCheck::check(
        calculator, oneRow({{QStringLiteral("1 250,5"), "amount"}, {QStringLiteral("lege"), "kind"}, {QStringLiteral("  "), "amount"}}),
        {{QStringLiteral("nok"), "cur"}}, &reason);
    ASSERT_TRUE(checked) << qPrintable(reason);
    EXPECT_EQ(checked->rows[0][0].value, "1250.50");
    EXPECT_EQ(checked->rows[0][1].value, "lege");
    // An answer of spaces alone comes back as no value instead of being refused as a bad number.
    EXPECT_FALSE(checked->rows[0][2].value);

    struct Case {
        const char *name;
        std::vector<ClaimCalculatorAnswer> row;
        std::vector<ClaimCalculatorAnswer> header;
        const char *reason;
    };
    // A reason starts with the template's name from expensesJson, such as "Beløp" for "amount". An
    // id without a template has no such name, so that reason names the calculator instead. The
    // header case sends an empty row, so only the currency can be at fault.
    const Case refused[] = {
        {"negative amount", {{QStringLiteral("-100"), "amount"}}, {}, "Beløp: Tallet kan ikke være negativt."},
        {"words for an amount", {{QStringLiteral("hundre"), "amount"}}, {}, "Beløp: Skriv inn et tall, for eksempel 1 250,50."},
        {"amount too large", {{QStringLiteral("12345678901234"), "amount"}}, {}, "Beløp: Tallet kan ikke ha mer enn 12 sifre."},
        {"value the list does not offer", {{QStringLiteral("spa"), "kind"}}, {}, "Type: Velg et av valgene i listen."},
        {"answer for a template that does not exist", {{QStringLiteral("1"), "gone"}}, {},
         "Svaret hører til et felt som ikke finnes i «Medisinske utgifter»."},
        {"header value the list does not offer", {}, {{QStringLiteral("sek"), "cur"}}, "Valuta: Velg et av valgene i listen."},
    };
    for (const Case &c : refused) {
        // Declared anew for each case, so a reason left by the case before cannot satisfy the
        // comparison.
        QString why;
        EXPECT_FALSE(CalculatorAnswerCheck::check(calculator, oneRow(c.row), c.header, &why)) << c.name;
        EXPECT_EQ(why, QString::fromUtf8(c.reason)) << c.name;
    }
}

// The grid gets its calculator through the grid event's content and keeps the result in the travel
// report; nothing is kept when an answer is refused or there is no travel report.
TEST(ClaimCalculatorGridSource, KeepsResultsInTheTravelReportInOrder)
{
    // The reporter is shared by the whole process, so the test first prepares a new report and
    // then makes the top-level and sub-level choices from which the report is generated.
    IncidentReporter &reporter = IncidentReporter::currentReporter();
    reporter.prepareForCreatingReport(chattest::RiscFixtures::travelRisc());
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel("RE1000"));
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::subLevel("RE110", "PG-RE110", "SYKDOM"));
    // The call returns an error when it fails, so a false result means that the report was made.
    ASSERT_FALSE(reporter.generateReportFromIncidentPickerChoices());
    const IncidentReportPtr report = reporter.currentReport();
    ASSERT_TRUE(std::dynamic_pointer_cast<TIGenericReport>(report));

    CalculatorGridSourcePtr source;
    // The provider is a temporary that is gone after this statement, while the source it hands
    // over is used to the end of the test. An ASSERT inside the callback leaves only the callback,
    // which is why the source is checked again afterwards.
    ClaimCalculatorEmbedableContentProvider(reporter, expenses("A", "A")).prepareContent([&](EmbedableContentPtr content, OptionalError error) {
        EXPECT_FALSE(error);
        ASSERT_TRUE(content);
        source = content->calculatorGridSource();
    });
    ASSERT_TRUE(source); // handed over before prepareContent returned
    // Only "cur" is placed in the header.
    EXPECT_EQ(source->headerQuestions().size(), 1u);

    // storeResult returns the reason for a refusal, or nullopt when the result was kept.
    EXPECT_EQ(source->storeResult(oneRow({{QStringLiteral("-5"), "amount"}}), {}), "Beløp: Tallet kan ikke være negativt.");
    EXPECT_TRUE(CalculatorResults::of(*report).empty());
    EXPECT_EQ(source->storeResult(oneRow({{QStringLiteral("100"), "amount"}}), {}), std::nullopt);
    // A result without any rows is kept too, and comes after the one for calculator A.
    EXPECT_EQ(ClaimCalculatorGridSource(reporter, expenses("B", "B")).storeResult({}, {}), std::nullopt);
    const auto kept = CalculatorResults::of(*report);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].calculatorTypeId, "ID-A");
    // Row 0 is the header, so the customer's row is row 1. Its values follow the shown columns,
    // date, kind and amount, which puts the amount at index 2 although it was the only answer
    // given.
    EXPECT_EQ(kept[0].rows[1].values[2].value, "100.00");
    EXPECT_EQ(kept[1].calculatorTypeId, "ID-B");

    // A new claim starts without the old one's results; a car report takes none.
    reporter.prepareForCreatingReport(chattest::RiscFixtures::carRisc());
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel("AR1000"));
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::subLevel("MV004", "PG-1", "KOLLISJON"));
    ASSERT_FALSE(reporter.generateReportFromIncidentPickerChoices());
    EXPECT_TRUE(CalculatorResults::of(*reporter.currentReport()).empty());
    // This is the source that stored a result for the travel claim. It is refused now because the
    // reporter's current report counts at the time of storing, not the one from when the source
    // was made.
    EXPECT_EQ(source->storeResult({}, {}), ClaimCalculatorGridSource::noTravelReportReason());
    EXPECT_TRUE(CalculatorResults::of(*reporter.currentReport()).empty());
}
