/*
 * Sorts typed text into no number, out of range or in range, and can merge that with a verdict the
 * caller already has. ProcessguideValidator::accepts uses only the first step, so it writes none
 * of the log lines here.
 */
#include "ClaimKit/processguide/document/WholeNumberAnswerCheck.h"

#include "ClaimKit/core/Logger.h"
#include "ClaimKit/processguide/document/GuideJSON.h"
#include "ClaimKit/processguide/document/ProcessguideValidator.h"

namespace ck {

// With bounds "1" and "10", "abc" is NotANumber, "11" is OutOfRange and "10" is InRange. Without
// bounds "11" is InRange.
WholeNumberReading readWholeNumber(const ProcessguideValidator &validator, const QString &input)
{
    const auto number = guidejson::decimalInteger(input);
    if (!number)
        return WholeNumberReading::NotANumber;
    // The range is asked only when there is one: isInRange refuses every value without bounds.
    if (validator.constraints() && !validator.isInRange(*number))
        return WholeNumberReading::OutOfRange;
    return WholeNumberReading::InRange;
}

// The number check can only take away from isValid: a bad number turns true into false, but a good
// one never turns false into true.
bool checkWholeNumberAnswer(const ProcessguideValidator &validator, const QString &input, bool isValid,
                            const QString &function)
{
    switch (readWholeNumber(validator, input)) {
    case WholeNumberReading::NotANumber:
        CK_LOG_AT(LogLevel::Debug, debug, QStringLiteral("Unable to convert input to value for range check"), function);
        return false;
    case WholeNumberReading::OutOfRange:
        CK_LOG_AT(LogLevel::Debug, debug, QStringLiteral(">>>>>>>>>  Input value not in range"), function);
        return false;
    case WholeNumberReading::InRange:
        if (isValid)
            CK_LOG_AT(LogLevel::Debug, debug, QStringLiteral("Input value valid and in range"), function);
        return isValid;
    }
    return false;
}

} // namespace ck
