#pragma once

#include <platform/store/ManagedObjectModel.h>

#include <memory>

namespace ck {

// The framework's object model: Customer, Insurance, Risc with CIRisc and TIRisc, Coverage, Claim.
std::shared_ptr<const platform::ManagedObjectModel> makeObjectModel();

} // namespace ck
