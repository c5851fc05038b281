/*
 * Finds or makes the risk with a given number on an insurance, then fills in what does not depend
 * on its kind. The import reads the number first, so JSON without one returns an error before the
 * insurance is touched.
 */
#pragma once

// The find-or-create and import steps that the car and travel risks share.

#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/ModelJSON.h"
#include "ClaimKit/model/Risc.h"

namespace ck {

template <typename Kind>
std::shared_ptr<Kind> Risc::newOrExisting(const QString &riscNumber, const std::shared_ptr<Insurance> &insurance,
                                          const ContextPtr &context)
{
    for (const auto &risc : insurance->allRiscs()) {
        if (risc->riscNumber() != riscNumber)
            continue;
        // A risk with the same number but another kind is passed over, so a new one may be added
        // beside it.
        if (auto kind = std::dynamic_pointer_cast<Kind>(risc))
            return kind;
    }
    auto risc = Kind::create(context);
    risc->setValue(QStringLiteral("riscNumber"), riscNumber);
    insurance->addRisc(risc);
    return risc;
}

template <typename Kind>
std::optional<RequestError> Risc::importCommon(const QJsonObject &json, const std::shared_ptr<Insurance> &insurance,
                                               const ContextPtr &context, std::shared_ptr<Kind> &risc)
{
    const QString key = rawValue(JSONKeys::RiscNumber);
    const auto number = modeljson::string(json, key);
    if (!number)
        return modeljson::missingKey(key);
    // Assigned before the coverage step, so the caller holds the risk even when that step returns
    // an error.
    risc = Kind::newOrExistingRiscWith(*number, insurance, context);
    setBaseValuesFor(risc, json);
    return addCoverageFor(risc, json, context);
}

} // namespace ck
