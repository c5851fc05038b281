#pragma once

#include "ClaimKit/core/Validation.h"
#include "ClaimKit/model/RawValueEnum.h"
#include "ClaimKit/model/ValueRecords.h"
#include "ClaimKit/processguide/document/InRangeValidatable.h"
#include "ClaimKit/processguide/document/ProcessguideValidatorConstraint.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace ck {

// A check of the text a customer types as an answer: a regular expression (ICU, case-insensitive,
// found anywhere in the text) or the identity-number check in its place, and optional bounds.
class ProcessguideValidator final : public StringValidateable, public InRangeValidatable {
public:
    enum class JSONKey { type, pattern, constraints };
    // The types with a message of their own.
    enum class ValidationType { NorwegianBankAccountNumberValidator, DateValidator, RegularExpressionValidator };

    ProcessguideValidator(QString type, QString pattern, std::optional<ProcessguideValidatorConstraint> constraints,
                          DataType dataType, std::shared_ptr<CustomValidationType> customValidation);
    // Nothing when "type" or "pattern" is not a JSON string.
    static std::optional<ProcessguideValidator> fromJson(const QJsonObject &json, DataType dataType);
    // One slash less at each end: "/abc/" gives "abc", "/" gives "".
    static QString cleanedPattern(QString pattern);
    static QString errorMessage(ValidationType type);

    const QString &type() const { return m_type; }
    QString pattern() const override { return m_pattern; }
    const std::optional<ProcessguideValidatorConstraint> &constraints() const { return m_constraints; }
    DataType dataType() const { return m_dataType; }
    std::shared_ptr<CustomValidationType> customValidation() const override { return m_customValidation; }
    std::optional<ValidationType> validationType() const;

    // Without constraints no value is in range.
    bool isInRange(qint64 value) const override;
    // Whether the pattern compiles; a validator with a custom validation never uses its pattern.
    bool isUsable() const;
    // Whether a typed answer passes: the pattern test, and for Integer validators a decimal integer
    // within the bounds. An Integer validator without bounds takes every integer (the range is
    // asked only when there is one).
    bool accepts(const QString &input) const;

private:
    QString m_type;
    QString m_pattern;
    std::optional<ProcessguideValidatorConstraint> m_constraints;
    DataType m_dataType;
    std::shared_ptr<CustomValidationType> m_customValidation;
};

template <>
struct RawValues<ProcessguideValidator::JSONKey> {
    using K = ProcessguideValidator::JSONKey;
    static constexpr std::array<std::pair<K, const char *>, 3> table{
        {{K::type, "type"}, {K::pattern, "pattern"}, {K::constraints, "constraints"}}};
};

template <>
struct RawValues<ProcessguideValidator::ValidationType> {
    using T = ProcessguideValidator::ValidationType;
    static constexpr std::array<std::pair<T, const char *>, 3> table{{
        {T::NorwegianBankAccountNumberValidator, "NorwegianBankAccountNumberValidator"},
        {T::DateValidator, "DateValidator"},
        {T::RegularExpressionValidator, "RegularExpressionValidator"},
    }};
};

} // namespace ck
