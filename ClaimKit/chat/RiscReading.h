#pragma once

#include "ClaimKit/core/InsurerRequests.h"

#include <QString>

#include <memory>
#include <optional>

namespace ck {

class Risc;

// The car attributes a damaged-car photo is sent with.
struct CarDescription {
    QString make;
    QString model;
    QString registrationNumber;
    QString firstRegisteredYear;
};

// What the claim steps read of a stored risk. Absent texts read as the empty text.
namespace riscreading {

QString insuranceNumber(const Risc &risc);
QString riscNumber(const Risc &risc);
bool isTravel(const Risc &risc);
bool isVehicle(const Risc &risc);
bool isDepricated(const Risc &risc);
// The party reference of the customer who owns the risk's insurance.
QString ownerPartyReference(const Risc &risc);
bool isCarRisc(const Risc &risc);
QString registrationNumber(const Risc &risc);
// Nothing for a risk that is no car risk or lacks one of the four attributes.
std::optional<CarDescription> carDescription(const Risc &risc);
// The product name of the first coverage in the risk's coverage order; "" without coverages.
QString firstCoverageProductName(const Risc &risc);
RiscIdentity identity(const Risc &risc);

} // namespace riscreading

} // namespace ck
