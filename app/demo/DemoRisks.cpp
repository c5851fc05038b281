/*
 * Builds a new demo car on each call, with its coverage, insurance and customer, all in the
 * framework's shared context.
 */
#include "app/demo/DemoRisks.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"

namespace svk {

std::shared_ptr<ck::CIRisc> demoCarRisc()
{
    // The objects are created in one and the same context before they are linked to each other.
    auto context = ck::DataManager::sharedManager().managedObjectContext();
    auto risc = ck::CIRisc::create(context);
    risc->setValue(QStringLiteral("productRiscNumber"), QStringLiteral("1460"));
    risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("80001"));
    risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("2"));
    risc->setValue(QStringLiteral("registrationNumber"), QStringLiteral("AB12345"));
    risc->setValue(QStringLiteral("make"), QStringLiteral("Volvo"));
    risc->setValue(QStringLiteral("model"), QStringLiteral("V70"));
    risc->setValue(QStringLiteral("firstRegisteredYear"), QStringLiteral("2012"));
    auto coverage = ck::Coverage::create(context);
    coverage->setValue(QStringLiteral("productCoverageName"), QStringLiteral("Vogn Topp"));
    risc->addObject(QStringLiteral("coverages"), coverage);
    // The customer hangs on the insurance and not on the car, so the party reference is reached
    // from the car through its insurance. The insurance is linked last, when its customer is
    // already in place.
    auto insurance = ck::Insurance::create(context);
    auto customer = ck::Customer::create(context);
    customer->setValue(QStringLiteral("partyReference"), QStringLiteral("P-100"));
    insurance->setObject(QStringLiteral("customer"), customer);
    risc->setObject(QStringLiteral("insurance"), insurance);
    return risc;
}

} // namespace svk
