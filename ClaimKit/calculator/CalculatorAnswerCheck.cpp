/*
 * Checks a grid's answers against the calculator's templates, the header answers first and then
 * the rows in order. Each answer goes through checked(), which treats it as a list choice, a
 * number or other text depending on its template. The first refusal ends the whole check with one
 * reason and no partial result. Otherwise the answers come back in the same layout, with the
 * numbers rewritten by CalculatorAmount.
 */
#include "ClaimKit/calculator/CalculatorAnswerCheck.h"

#include "ClaimKit/calculator/CalculatorAmount.h"

#include <algorithm>

namespace ck {

namespace {

bool isDecimal(const std::optional<ClaimCalculatorDataType> &type)
{
    using T = ClaimCalculatorDataType;
    // An optional without a value equals none of these, so a field of unknown type counts neither
    // as decimal nor as whole and its answer passes unread.
    return type == T::Decimal || type == T::Currency || type == T::Distance;
}

bool isWhole(const std::optional<ClaimCalculatorDataType> &type)
{
    using T = ClaimCalculatorDataType;
    return type == T::Integer || type == T::Percent || type == T::Age;
}

// A list control without values does not count as a list, since no answer could ever match; such a
// field falls through to the number checks.
bool answersFromList(const ClaimCalculatorTemplate &field)
{
    const auto control = questionControlType(field.controlType);
    return control && *control != ProcessguideQuestionControlType::TextBox && !field.values.empty();
}

void setReason(QString *out, const QString &reason)
{
    if (out)
        *out = reason;
}

} // namespace

std::optional<CalculatorAnswerCheck::Checked> CalculatorAnswerCheck::check(
    const ClaimCalculator &calculator, const std::vector<std::vector<ClaimCalculatorAnswer>> &rows,
    const std::vector<ClaimCalculatorAnswer> &headerAnswers, QString *reason)
{
    Checked result;
    for (const ClaimCalculatorAnswer &answer : headerAnswers) {
        auto read = checked(calculator, answer, reason);
        if (!read)
            return std::nullopt;
        result.headerAnswers.push_back(std::move(*read));
    }
    for (const auto &row : rows) {
        std::vector<ClaimCalculatorAnswer> answers;
        for (const ClaimCalculatorAnswer &answer : row) {
            auto read = checked(calculator, answer, reason);
            if (!read)
                return std::nullopt;
            answers.push_back(std::move(*read));
        }
        result.rows.push_back(std::move(answers));
    }
    return result;
}

std::optional<ClaimCalculatorAnswer> CalculatorAnswerCheck::checked(const ClaimCalculator &calculator,
                                                                    const ClaimCalculatorAnswer &answer, QString *reason)
{
    const ClaimCalculatorTemplate *field = calculator.templateWithId(answer.templateId);
    if (!field) {
        setReason(reason, QStringLiteral("Svaret hører til et felt som ikke finnes i «%1».").arg(calculator.name));
        return std::nullopt;
    }
    // A missing answer is accepted even for a required field; that rule is not enforced here.
    if (!answer.value)
        return answer;
    if (answersFromList(*field)) {
        // The answer holds the id of the chosen value, not its display text.
        const bool offered = std::any_of(field->values.begin(), field->values.end(),
                                         [&](const ClaimCalculatorTemplateValue &value) { return value.id == *answer.value; });
        if (!offered) {
            setReason(reason, QStringLiteral("%1: Velg et av valgene i listen.").arg(field->name));
            return std::nullopt;
        }
        return answer;
    }
    if (!isDecimal(field->dataType) && !isWhole(field->dataType))
        return answer;
    // An empty number field is an unanswered one.
    if (answer.value->trimmed().isEmpty())
        return ClaimCalculatorAnswer{std::nullopt, answer.templateId};
    CalculatorAmount::Fault fault = CalculatorAmount::Fault::NotANumber;
    const auto number = isWhole(field->dataType) ? CalculatorAmount::parseWhole(*answer.value, &fault)
                                                 : CalculatorAmount::parse(*answer.value, &fault);
    if (!number) {
        // Both texts go into one arg() call, so a "%2" inside a field name is not taken for a
        // placeholder.
        setReason(reason, QStringLiteral("%1: %2").arg(field->name, CalculatorAmount::message(fault)));
        return std::nullopt;
    }
    // "1 250,5" leaves a decimal field as "1250.50", and "007" leaves a whole one as "7".
    return ClaimCalculatorAnswer{number->wireText(), answer.templateId};
}

} // namespace ck
