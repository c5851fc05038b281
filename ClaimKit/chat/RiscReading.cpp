/*
 * Reads single facts out of a stored risk through free functions that keep no state. The car-only
 * readers go through one cast helper, so a risk of another class gives an empty text or nullopt
 * instead of failing. Whether a risk is a vehicle comes from its category, while whether it is a
 * car risk comes from its dynamic type, so neither answer implies the other here.
 */
#include "ClaimKit/chat/RiscReading.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/Risc.h"

namespace ck::riscreading {

namespace {
const CIRisc *carRisc(const Risc &risc)
{
    return dynamic_cast<const CIRisc *>(&risc);
}
} // namespace

QString insuranceNumber(const Risc &risc)
{
    return risc.insuranceNumber();
}

QString riscNumber(const Risc &risc)
{
    return risc.riscNumber();
}

bool isTravel(const Risc &risc)
{
    return risc.category() == RiscCategory::Travel;
}

bool isVehicle(const Risc &risc)
{
    return risc.category() == RiscCategory::Vehicle;
}

bool isDepricated(const Risc &risc)
{
    return risc.isDepricated();
}

QString ownerPartyReference(const Risc &risc)
{
    const auto insurance = risc.insurance();
    // Either link may be null, so a risk without insurance and an insurance without customer both
    // end in a null QString.
    const auto customer = insurance ? insurance->customer() : nullptr;
    return customer ? customer->partyReference() : QString();
}

bool isCarRisc(const Risc &risc)
{
    return carRisc(risc) != nullptr;
}

QString registrationNumber(const Risc &risc)
{
    const CIRisc *car = carRisc(risc);
    return car ? car->registrationNumber().value_or(QString()) : QString();
}

std::optional<CarDescription> carDescription(const Risc &risc)
{
    const CIRisc *car = carRisc(risc);
    if (!car)
        return std::nullopt;
    const auto make = car->make();
    const auto model = car->model();
    const auto year = car->firstRegisteredYear();
    const auto registration = car->registrationNumber();
    // All or nothing: one missing attribute drops the whole description, so each dereference below
    // has a value.
    if (!make || !model || !year || !registration)
        return std::nullopt;
    return CarDescription{*make, *model, *registration, *year};
}

QString firstCoverageProductName(const Risc &risc)
{
    const auto coverages = risc.allCoverages();
    // front() on an empty container is undefined, hence the test first.
    return coverages.empty() ? QString() : coverages.front()->productCoverageName();
}

RiscIdentity identity(const Risc &risc)
{
    return RiscIdentity{risc.insuranceNumber(), risc.riscNumber(), isVehicle(risc)};
}

} // namespace ck::riscreading
