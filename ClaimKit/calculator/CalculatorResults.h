#pragma once

#include "ClaimKit/calculator/CalculatorResult.h"
#include "ClaimKit/calculator/CreateClaimCalculatorRequestPayload.h"
#include "ClaimKit/chat/IncidentReportType.h"

#include <vector>

namespace ck {

// The calculator results of each travel report, in the order the customer closed the grids. The
// report type belongs to the chat engine, below the calculator, so the results are kept here
// beside it, by report: a report that goes takes its results with it, and a new report starts
// without any. Main thread only.
class CalculatorResults {
public:
    // The report's results; empty when it has none.
    static std::vector<CalculatorResult> of(const IncidentReportType &report);
    static void append(const IncidentReportType &report, CalculatorResult result);
    // The body that saves the report's results (TIGenericReport.createClaimCalculatorPayload()).
    static CreateClaimCalculatorRequestPayload createClaimCalculatorPayload(const IncidentReportType &report);
};

} // namespace ck
