/*
 * Reads a calculator template from JSON and answers two questions about it: whether the app may
 * show it, and which alternatives it offers. fromJson first reads the required members into
 * optionals, then refuses the whole template if one is absent, and only then fills the result.
 * Entries of the inner lists are treated more mildly: one that cannot be read is left out and the
 * rest are kept.
 */
#include "ClaimKit/calculator/ClaimCalculatorTemplate.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

#include <algorithm>

namespace ck {

std::optional<ClaimCalculatorTemplate> ClaimCalculatorTemplate::fromJson(const QJsonObject &json)
{
    using K = JSONKeys;
    using namespace guidejson;
    const QJsonValue definitionValue = json.value(QLatin1String(K::definition));
    const auto valueObjects = objects(json, K::values);
    if (!definitionValue.isObject() || !valueObjects)
        return std::nullopt;
    const QJsonObject definition = definitionValue.toObject();

    const auto id = text(definition, K::id);
    const auto calculatorTypeId = text(definition, K::calculatorTypeId);
    const auto name = text(definition, K::name);
    const auto controlNumber = integer(definition, K::controlType);
    // An unknown control number, such as 7, leaves control empty and so refuses the template
    // below.
    const auto control = controlNumber ? claimCalculatorControlType(*controlNumber) : std::nullopt;
    const auto dataNumber = integer(definition, K::dataType);
    const auto maxLength = integer(definition, K::maxLength);
    const auto hasTotal = boolean(definition, K::hasTotal);
    const auto isManditory = boolean(definition, K::isManditory);
    const QJsonValue lookUpValue = definition.value(QLatin1String(K::lookUp));
    const auto lookUp = lookUpValue.isObject() ? TemplateLookup::fromJson(lookUpValue.toObject()) : std::nullopt;
    const auto isEnabled = boolean(definition, K::isEnabled);
    const auto inLetter = boolean(definition, K::inLetter);
    const auto columnNumber = integer(definition, K::calculationColumnType);
    const auto column = columnNumber ? ck::calculatorColumnType(*columnNumber) : std::nullopt;
    const auto availability = objects(definition, K::colAvailability);
    const auto referenceType = integer(definition, K::referenceType);
    const auto sequence = integer(definition, K::sequence);
    // These tests ask whether a value was read, not what it is: hasTotal false or sequence 0
    // passes, a missing one does not.
    if (!id || !calculatorTypeId || !name || !control || !dataNumber || !maxLength || !hasTotal || !isManditory || !lookUp
        || !isEnabled || !inLetter || !column || !availability || !referenceType || !sequence)
        return std::nullopt;

    ClaimCalculatorTemplate made;
    made.id = *id;
    made.calculatorTypeId = *calculatorTypeId;
    made.name = *name;
    made.description = text(definition, K::description);
    made.controlType = *control;
    // Only the number itself is required: one outside 0 to 12, such as 13, still gives a template,
    // with an empty dataType.
    made.dataType = claimCalculatorDataType(*dataNumber);
    made.maxLength = *maxLength;
    made.hasTotal = *hasTotal;
    made.isManditory = *isManditory;
    made.lookUp = *lookUp;
    made.isEnabled = *isEnabled;
    made.inLetter = *inLetter;
    made.calculatorColumnType = *column;
    made.formula = text(definition, K::formula);
    for (const QJsonValue &entry : *availability) {
        if (auto read = TemplateColumnAvailability::fromJson(entry.toObject()))
            made.colAvailability.push_back(std::move(*read));
    }
    made.referenceType = *referenceType;
    made.sequence = *sequence;
    for (const QJsonValue &entry : *valueObjects) {
        if (auto read = ClaimCalculatorTemplateValue::fromJson(entry.toObject()))
            made.values.push_back(std::move(*read));
    }
    return made;
}

// One entry with the mobile name is enough; an empty list gives false.
bool ClaimCalculatorTemplate::isAvailableInMobile() const
{
    return std::any_of(colAvailability.begin(), colAvailability.end(),
                       [this](const TemplateColumnAvailability &entry) { return entry.name == mobileAvailabilityColumn; });
}

// Sorts a new list, so values keeps its own order. Values A, B and C with sequences 2, 1 and 1
// come out as B, C, A.
std::vector<ProcessguideAnswer> ClaimCalculatorTemplate::alternatives() const
{
    std::vector<ProcessguideAnswer> answers;
    for (const ClaimCalculatorTemplateValue &value : values)
        answers.push_back(ProcessguideAnswer{value.code, value.sequence, value.name, value.id, std::nullopt, std::nullopt});
    // Equal sequences keep the order the back end sent them in.
    std::stable_sort(answers.begin(), answers.end(),
                     [](const ProcessguideAnswer &a, const ProcessguideAnswer &b) { return a.sequence < b.sequence; });
    return answers;
}

} // namespace ck
