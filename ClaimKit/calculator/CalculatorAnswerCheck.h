#pragma once

#include "ClaimKit/calculator/ClaimCalculator.h"
#include "ClaimKit/processguide/grid/ClaimCalculatorAnswer.h"

#include <QString>

#include <optional>
#include <vector>

namespace ck {

// The last look at a calculator grid's answers before its result is computed and kept: numbers are
// read the way the customer writes them and handed on in one form the back end reads the same way
// ("1234.50"), and a list answer must be one of its template's values. Anything else is refused
// with a message for the customer, so no wrong figure reaches the saved table.
class CalculatorAnswerCheck {
public:
    struct Checked {
        std::vector<std::vector<ClaimCalculatorAnswer>> rows;
        std::vector<ClaimCalculatorAnswer> headerAnswers;
    };

    // The answers with their numbers rewritten, or the reason (for the customer) they were refused.
    static std::optional<Checked> check(const ClaimCalculator &calculator,
                                        const std::vector<std::vector<ClaimCalculatorAnswer>> &rows,
                                        const std::vector<ClaimCalculatorAnswer> &headerAnswers, QString *reason);

private:
    static std::optional<ClaimCalculatorAnswer> checked(const ClaimCalculator &calculator, const ClaimCalculatorAnswer &answer,
                                                        QString *reason);
};

} // namespace ck
