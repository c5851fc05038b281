#pragma once

#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

namespace ck {

class IncidentReporter;

// The status card that ends a car claim's chat, made from the claim's current report: a car report that
// orders workshops, on a car risk, with its created claim; it fails otherwise. The card's data is
// CarCardData::nextStepCard. Main thread; installed as the summary's status card by
// installCarReports().
void nextStepStatusCard(IncidentReporter &claim, const EmbedableContentProvider::ContentCompletion &completion);

} // namespace ck
