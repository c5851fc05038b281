/*
 * Keeps the two bounds as text and converts them only when a value is tested. A bound that is no
 * number therefore passes fromJson and shows up later, as a refusal of every value in isInRange.
 */
#include "ClaimKit/processguide/document/ProcessguideValidatorConstraint.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

namespace ck {

ProcessguideValidatorConstraint::ProcessguideValidatorConstraint(QString minStringValue, QString maxStringValue,
                                                                 DataType dataType)
    : m_min(std::move(minStringValue)), m_max(std::move(maxStringValue)), m_dataType(dataType)
{
}

std::optional<ProcessguideValidatorConstraint> ProcessguideValidatorConstraint::fromJson(const std::optional<QJsonObject> &json,
                                                                                         DataType dataType)
{
    if (!json)
        return std::nullopt;
    const auto min = guidejson::text(*json, rawValue(JSONKey::min));
    const auto max = guidejson::text(*json, rawValue(JSONKey::max));
    // A single bound is not kept: with "min" alone the result is nothing, and the validator ends
    // up with no bounds at all.
    if (!min || !max)
        return std::nullopt;
    return ProcessguideValidatorConstraint(*min, *max, dataType);
}

bool ProcessguideValidatorConstraint::isInRange(qint64 value) const
{
    if (m_dataType != DataType::Integer)
        return false;
    const auto lower = guidejson::decimalInteger(m_min);
    const auto upper = guidejson::decimalInteger(m_max);
    // Both conversions must succeed before either is dereferenced. Bounds "1" and "10" take 10 and
    // refuse 11; swapped bounds take nothing.
    return lower && upper && *lower <= value && value <= *upper;
}

} // namespace ck
