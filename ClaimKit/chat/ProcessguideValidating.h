#pragma once

#include "ClaimKit/core/Validation.h"
#include "ClaimKit/model/ValueRecords.h"

#include <QString>

#include <cstdint>

namespace ck {

// What the chat's text control asks of a process-guide question's validator beyond the pattern:
// the kind of value the answer must be, the message shown when Return is pressed on an answer
// that does not pass, and the question's range. The process guides' validator implements it;
// any other validator only checks the pattern and never holds the answer back.
class ProcessguideValidating : public StringValidateable {
public:
    virtual DataType dataType() const = 0;
    // The message of the validator's kind ("Tallet er ikke gyldig. Prøv igjen." for a regular
    // expression; "Ugyldig tekst. Vennligst prøv igjen." for a kind without its own).
    virtual QString errorMessage() const = 0;
    // Within the question's minimum and maximum; a validator without constraints fails every value.
    virtual bool isInRange(std::int64_t value) const = 0;
};

} // namespace ck
