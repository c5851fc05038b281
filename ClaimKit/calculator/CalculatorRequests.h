#pragma once

#include "ClaimKit/calculator/ClaimCalculator.h"
#include "ClaimKit/core/InsurerRequests.h"
#include "ClaimKit/core/RequestError.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ck {

// The calculator step's three requests. In demo mode (or without a host delegate) none of them
// reaches the network: the calculators come from the demo data, saving and archiving are only
// logged and answer with success. Completions run on the main queue.
class CalculatorRequests {
public:
    using FetchCompletion = std::function<void(std::vector<ClaimCalculator> calculators, const std::optional<RequestError> &error)>;
    using SuccessCompletion = InsurerRequests::SuccessCompletion;

    // The calculators of the created claim, in the back end's order. An answer that is no list of
    // objects, or a list of which no calculator can be read, is a failed fetch (not "no
    // calculators"): the customer would otherwise lose the step without a word. Elements that
    // cannot be read beside readable ones are left out.
    static void fetchClaimCalculators(const QString &insuranceNumber, const QString &riscNumber,
                                      const QString &runningNumber, FetchCompletion completion);
    static void saveClaimCalculator(const QString &insuranceNumber, const QString &riscNumber, const QString &runningNumber,
                                    const QJsonObject &payload, SuccessCompletion completion);
    // The archive with its outcome, so that the step ends only once the claim is archived.
    static void archiveIncident(const QString &insuranceNumber, const QString &runningNumber, const QJsonObject &payload,
                                SuccessCompletion completion);

    // The calculators read from a fetched answer; the error when it holds none that can be read.
    static std::vector<ClaimCalculator> readCalculators(const QJsonValue &answer, std::optional<RequestError> *error);
    // The process-guide id of the report being collected, for the demo calculators (none: no
    // report or no sub-level choice). The calculator step sets it.
    static void setDemoProcessguideIdSource(std::function<std::optional<QString>()> source);
};

} // namespace ck
