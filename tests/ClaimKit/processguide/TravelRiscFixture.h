#pragma once

#include "../chat/RiscFixtures.h"

namespace guidetest {

// The travel risk the sandbox knows (risk number 83027466, whose incident picker is the travel
// picker), in the framework's database.
inline std::shared_ptr<ck::TIRisc> sandboxTravelRisc()
{
    auto risc = chattest::RiscFixtures::travelRisc();
    risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("72380952"));
    risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("83027466"));
    return risc;
}

} // namespace guidetest
