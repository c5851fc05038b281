#pragma once

#include "ClaimKit/core/Validation.h"

#include <QList>
#include <QString>

namespace ck {

// The validator's internal failure; its message is never shown.
struct ValidationError {
    enum class Kind { SummationError };
    Kind kind = Kind::SummationError;
    QString message;
};

// A Norwegian national identity number: 11 digits whose last two are modulus-11 check digits. The
// date of birth and the individual number are not examined.
class PersonnummerValidator : public CustomValidationType {
public:
    static const QList<int> &firstFactors();
    static const QList<int> &secondFactors();

    ValidationResult validate(const QString &text) override;
    // The weighted digit sum of the first factors.size() characters; throws ValidationError.
    static int sum(const QString &text, const QList<int> &factors);
};

} // namespace ck
