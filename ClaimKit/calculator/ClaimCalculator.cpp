/*
 * Reads a calculator from JSON, offers its templates as questions and turns the answers into a
 * result table. The template list drives both later steps: each walks it in stored order and picks
 * the templates of one column type. A template's id appears as the question's code, as the
 * answer's templateId and in the result cell, which is how the three are matched. The question
 * step leaves out templates that are not available in mobile or have an unknown control or data
 * type, whereas the result still gets cells for them.
 */
#include "ClaimKit/calculator/ClaimCalculator.h"

#include "ClaimKit/calculator/CalculatorAmount.h"
#include "ClaimKit/processguide/document/GuideJSON.h"

#include <QUuid>

namespace ck {

namespace {

// The number columns refuse at the keyboard what the back end could not read as a number.
std::optional<std::vector<ProcessguideValidator>> numberValidators(DataType dataType)
{
    // No range constraint is needed here, since the pattern itself limits the digits and leaves no
    // room for a sign.
    if (dataType == DataType::Double)
        return std::vector<ProcessguideValidator>{ProcessguideValidator(
            QStringLiteral("RegularExpressionValidator"), CalculatorAmount::decimalPattern(), std::nullopt, dataType, nullptr)};
    // The upper bound is the largest number that the nine digits of wholePattern() can write, so
    // pattern and constraint must be changed together.
    if (dataType == DataType::Integer)
        return std::vector<ProcessguideValidator>{ProcessguideValidator(
            QStringLiteral("RegularExpressionValidator"), CalculatorAmount::wholePattern(),
            ProcessguideValidatorConstraint(QStringLiteral("0"), QStringLiteral("999999999"), dataType), dataType, nullptr)};
    return std::nullopt;
}

// The values given for a template, in order: several for a multi-select column; one without a
// value when there is no answer for it.
std::vector<std::optional<QString>> valuesFor(const std::vector<ClaimCalculatorAnswer> *answers, const QString &templateId)
{
    // The result is never empty. Two answers for the same template give two values in their given
    // order; no match, or a null list, gives a single absent value, so the template still gets its
    // cell.
    std::vector<std::optional<QString>> values;
    if (answers) {
        for (const ClaimCalculatorAnswer &answer : *answers) {
            if (answer.templateId == templateId)
                values.push_back(answer.value);
        }
    }
    if (values.empty())
        values.emplace_back();
    return values;
}

} // namespace

std::optional<ClaimCalculator> ClaimCalculator::fromJson(const QJsonObject &json)
{
    using K = JSONKeys;
    using namespace guidejson;
    const QJsonValue definitionValue = json.value(QLatin1String(K::definition));
    const auto templateObjects = objects(json, K::templates);
    // Without a definition object or a list of templates there is no calculator at all.
    if (!definitionValue.isObject() || !templateObjects)
        return std::nullopt;
    const QJsonObject definition = definitionValue.toObject();
    const auto id = text(definition, K::id);
    const auto domainId = text(definition, K::domainId);
    const auto code = text(definition, K::code);
    const auto name = text(definition, K::name);
    const auto isEnabled = boolean(definition, K::isEnabled);
    const auto sequence = integer(definition, K::sequence);
    const auto version = integer(definition, K::version);
    const QJsonValue claimTypeValue = definition.value(QLatin1String(K::claimType));
    const auto claimType = claimTypeValue.isObject() ? ClaimType::fromJson(claimTypeValue.toObject()) : std::nullopt;
    // One missing or mistyped field rejects the whole calculator. The description is not tested,
    // as it may be absent.
    if (!id || !domainId || !code || !name || !isEnabled || !sequence || !version || !claimType)
        return std::nullopt;
    ClaimCalculator made{*id, *domainId, *code, *name, text(definition, K::description), *isEnabled, *sequence, *version,
                         *claimType, {}};
    // Templates are treated more leniently than the definition: an unreadable one is skipped and
    // the rest are kept. An answer that names a skipped template will then not be found by
    // templateWithId().
    for (const QJsonValue &element : *templateObjects) {
        if (auto read = ClaimCalculatorTemplate::fromJson(element.toObject()))
            made.templates.push_back(std::move(*read));
    }
    return made;
}

QString ClaimCalculator::newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

std::vector<ProcessguideQuestion> ClaimCalculator::columnQuestions() const
{
    return questions(CalculatorColumnType::column);
}

std::vector<ProcessguideQuestion> ClaimCalculator::headerQuestions() const
{
    return questions(CalculatorColumnType::header);
}

std::vector<ProcessguideQuestion> ClaimCalculator::questions(CalculatorColumnType place) const
{
    std::vector<ProcessguideQuestion> made;
    for (const ClaimCalculatorTemplate &field : templates) {
        if (!field.isAvailableInMobile() || field.calculatorColumnType != place)
            continue;
        // Both conversions can yield nothing for a kind not known here, and a missing data type
        // counts the same; such a field is left out instead of being shown with a guessed control.
        const auto control = questionControlType(field.controlType);
        const auto dataType = field.dataType ? questionDataType(*field.dataType) : std::nullopt;
        if (!control || !dataType)
            continue;
        ProcessguideQuestion question;
        question.code = field.id;
        question.controlType = *control;
        question.dataType = *dataType;
        question.helpText = field.description.value_or(QString());
        question.required = field.isManditory;
        question.visible = true;
        question.sequence = field.sequence;
        question.label = field.name;
        question.multiSelect = false;
        question.alternatives = field.alternatives();
        // Typed numbers only: a list's values are the back end's own ids.
        if (*control == ProcessguideQuestionControlType::TextBox)
            question.validators = numberValidators(*dataType);
        made.push_back(std::move(question));
    }
    return made;
}

CalculatorResult ClaimCalculator::calculatorResult(const std::vector<std::vector<ClaimCalculatorAnswer>> &rows,
                                                   const std::vector<ClaimCalculatorAnswer> &headerAnswers,
                                                   const IdentifierSource &identifiers) const
{
    // Identifiers are drawn in a fixed order: header row, summary row, the header's cells, then
    // each grid row followed by its cells, and the summary's cells last. A source that counts
    // upwards therefore gives the same table each time.
    const QString headerRowId = identifiers();
    const QString summaryRowId = identifiers();
    // Builds the cells of one row, at least one for each template in that place; a null answer
    // list makes them all valueless.
    auto cells = [&](CalculatorColumnType place, const QString &rowId, const std::vector<ClaimCalculatorAnswer> *answers) {
        std::vector<CalculatorResultRowValue> values;
        for (const ClaimCalculatorTemplate &field : templates) {
            if (field.calculatorColumnType != place)
                continue;
            // A cell per value: every choice of a multi-select column reaches the table.
            for (const std::optional<QString> &value : valuesFor(answers, field.id))
                values.emplace_back(identifiers(), value, field.id, rowId);
        }
        return values;
    };
    std::vector<CalculatorResultRow> made;
    made.emplace_back(headerRowId, 0, CalculatorResultRowType::header, cells(CalculatorColumnType::header, headerRowId, &headerAnswers));
    // Every grid row gets an identifier of its own, so its cells name the row they sit in.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Numbers start at 1 for the grid rows, because 0 marks the header and the summary: two
        // grid rows give four result rows numbered 0, 1, 2, 0.
        const QString rowId = identifiers();
        made.emplace_back(rowId, qint64(i) + 1, CalculatorResultRowType::column, cells(CalculatorColumnType::column, rowId, &rows[i]));
    }
    // No answers are passed for the summary, so its cells go out without values and no totals are
    // worked out here.
    made.emplace_back(summaryRowId, 0, CalculatorResultRowType::summary, cells(CalculatorColumnType::summary, summaryRowId, nullptr));
    return CalculatorResult(id, std::move(made));
}

// Gives the first match, or null for an unknown id. The pointer leads into the templates vector,
// so it must not outlive the calculator or a change to that list.
const ClaimCalculatorTemplate *ClaimCalculator::templateWithId(const QString &templateId) const
{
    for (const ClaimCalculatorTemplate &field : templates) {
        if (field.id == templateId)
            return &field;
    }
    return nullptr;
}

} // namespace ck
