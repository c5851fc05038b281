#pragma once

#include "ClaimKit/calculator/ClaimCalculator.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"

#include <utility>
#include <vector>

namespace ck {

class IncidentReporter;

// The calculator step's script, built from the claim's calculators: per calculator a question
// ("Har du hatt ...?") with "Ja", which opens the calculator's grid, and "Nei", which goes on to the
// next calculator; the grid's done goes on to the next calculator too. A calculator whose code is
// empty or whose events would share ids with an earlier one's is left out. The grids keep their
// results in the claim's report.
class ClaimCalculatorToChatEventStoreParser {
public:
    // Events: question 1, grid 1, question 2, grid 2, ...; actions: Ja 1, Nei 1, Ja 2, Nei 2, ...
    static std::pair<std::vector<ChatEventPtr>, std::vector<ChatEventActionPtr>>
    eventsAndActions(IncidentReporter &claim, const std::vector<ClaimCalculator> &calculators);

    static QString questionText(const QString &calculatorName);
    static QString gridText(const QString &calculatorName);
};

} // namespace ck
