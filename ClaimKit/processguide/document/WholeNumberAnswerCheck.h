#pragma once

#include <QString>

namespace ck {

class ProcessguideValidator;

// How a typed answer to a whole-number question stands against its validator's bounds: no whole
// number (an optional sign and decimal digits within 64 bits), a number outside the bounds, or a
// number within them. A validator without bounds takes every whole number.
enum class WholeNumberReading { NotANumber, OutOfRange, InRange };

WholeNumberReading readWholeNumber(const ProcessguideValidator &validator, const QString &input);

// The check that the text answer and the grid's text cell make of every keystroke in a
// whole-number field: the answer passes when it is a number within the bounds and the validator's
// own check (`isValid`) passed. It writes one Debug line under the caller's `function`: "Unable to
// convert input to value for range check", ">>>>>>>>>  Input value not in range" or, when it
// passes, "Input value valid and in range"; none for a number within the bounds that the
// validator's own check refused.
bool checkWholeNumberAnswer(const ProcessguideValidator &validator, const QString &input, bool isValid,
                            const QString &function);

} // namespace ck
