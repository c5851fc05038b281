/*
 * Reads a validator and judges typed text with it. Reading strips the slashes round the pattern,
 * takes the bounds if there are any, and picks the identity-number check for one particular type.
 * A typed answer then goes through the inherited validate and, for Integer, through
 * readWholeNumber, which calls back into isInRange here and from there reaches the constraint.
 * isUsable stands apart: it judges the validator itself, not an answer.
 */
#include "ClaimKit/processguide/document/ProcessguideValidator.h"

#include "ClaimKit/core/PersonnummerValidator.h"
#include "ClaimKit/processguide/document/GuideJSON.h"
#include "ClaimKit/processguide/document/WholeNumberAnswerCheck.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace ck {

ProcessguideValidator::ProcessguideValidator(QString type, QString pattern,
                                             std::optional<ProcessguideValidatorConstraint> constraints, DataType dataType,
                                             std::shared_ptr<CustomValidationType> customValidation)
    : m_type(std::move(type)), m_pattern(std::move(pattern)), m_constraints(std::move(constraints)),
      m_dataType(dataType), m_customValidation(std::move(customValidation))
{
}

std::optional<ProcessguideValidator> ProcessguideValidator::fromJson(const QJsonObject &json, DataType dataType)
{
    const auto type = guidejson::text(json, rawValue(JSONKey::type));
    if (!type)
        return std::nullopt;
    const auto pattern = guidejson::text(json, rawValue(JSONKey::pattern));
    if (!pattern)
        return std::nullopt;
    std::shared_ptr<CustomValidationType> custom;
    // The comparison is exact and case-sensitive. For any other type the pointer stays null, which
    // leaves the decision to the pattern.
    if (*type == QLatin1String("PersonnummerValidator"))
        custom = std::make_shared<PersonnummerValidator>();
    // Unreadable constraints do not reject the validator. It is built without bounds, and an
    // Integer validator then takes every whole number that passes validate.
    const QJsonValue constraints = json.value(rawValue(JSONKey::constraints));
    return ProcessguideValidator(*type, cleanedPattern(*pattern),
                                 ProcessguideValidatorConstraint::fromJson(
                                     constraints.isObject() ? std::optional(constraints.toObject()) : std::nullopt, dataType),
                                 dataType, std::move(custom));
}

// The second test sees what the first one left, so a lone slash is removed only once. "//a//"
// gives "/a/", and "/abc/i" gives "abc/i" because it does not end in a slash.
QString ProcessguideValidator::cleanedPattern(QString pattern)
{
    if (pattern.startsWith(QLatin1Char('/')))
        pattern.remove(0, 1);
    if (pattern.endsWith(QLatin1Char('/')))
        pattern.chop(1);
    return pattern;
}

QString ProcessguideValidator::errorMessage(ValidationType type)
{
    switch (type) {
    case ValidationType::NorwegianBankAccountNumberValidator:
        return QStringLiteral("Kontonummeret er ugyldig. Prøv igjen.");
    case ValidationType::DateValidator:
        return QStringLiteral("Datoen er ikke gyldig. Prøv igjen.");
    case ValidationType::RegularExpressionValidator:
        return QStringLiteral("Tallet er ikke gyldig. Prøv igjen.");
    }
    return QString();
}

// Gives nothing for a type outside the table, "PersonnummerValidator" among them, so callers need
// an answer for the case without a message.
std::optional<ProcessguideValidator::ValidationType> ProcessguideValidator::validationType() const
{
    return fromRawValue<ValidationType>(m_type);
}

bool ProcessguideValidator::isInRange(qint64 value) const
{
    return m_constraints && m_constraints->isInRange(value);
}

bool ProcessguideValidator::isUsable() const
{
    if (m_customValidation)
        return true;
    // ICU calls return at once when the status already holds a failure, so it must start as
    // U_ZERO_ERROR. QString and ICU both count UTF-16 units, which is why the size can be passed
    // on unchanged.
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const icu::UnicodeString pattern(reinterpret_cast<const UChar *>(m_pattern.utf16()), int32_t(m_pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(pattern, UREGEX_CASE_INSENSITIVE, parseError, status));
    return U_SUCCESS(status) && compiled;
}

bool ProcessguideValidator::accepts(const QString &input) const
{
    if (!validate(input))
        return false;
    // Bounds are not consulted for other data types; the constraint would refuse every value
    // there.
    if (m_dataType != DataType::Integer)
        return true;
    return readWholeNumber(*this, input) == WholeNumberReading::InRange;
}

} // namespace ck
