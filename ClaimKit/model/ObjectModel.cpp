/*
 * Builds the schema of the managed objects: their entities, attributes and relationships, and the
 * C++ class made for each entity. Ownership runs from Customer through Insurance and Risc to
 * Coverage, and each of these to-many relationships cascades on deletion. Both ends of a
 * relationship are declared and name each other as text, so a change at one end needs the same
 * change at the other. Claim has no relationships. The model is filled first, then finished, and
 * handed out as const.
 */
#include "ClaimKit/model/ObjectModel.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"

namespace ck {

namespace {

// Gives the entity a callable that makes a new, empty T at each call, so T needs a default
// constructor. This ties the entity name to its C++ class, on which casts such as the one in
// Risc::insurance() depend.
template <typename T>
platform::EntityDescription::Factory factory()
{
    return [] { return std::make_shared<T>(); };
}

} // namespace

std::shared_ptr<const platform::ManagedObjectModel> makeObjectModel()
{
    using platform::AttributeType;
    using platform::DeleteRule;
    const auto S = AttributeType::String;
    const auto D = AttributeType::Date;
    // Words for the bare flags of attribute(): the third argument says whether a value may be
    // missing, the fifth whether the attribute is indexed.
    const bool optional = true, required = false, indexed = true;

    auto model = std::make_shared<platform::ManagedObjectModel>();

    auto &customer = model->entity(QStringLiteral("Customer"), {}, factory<Customer>());
    customer.attribute(QStringLiteral("id"), S, required, {}, indexed);
    // These share one type and take the default flags of attribute(), so a loop over plain names
    // is enough. The names are ASCII, which fromLatin1() converts exactly.
    for (const char *name : {"firstName", "lastName", "email", "mobilPhoneNumber", "fixedPhoneNumber", "zipCode", "city",
                             "streetAddress", "addressType", "partyType", "partyReference", "partyCode", "division"})
        customer.attribute(QString::fromLatin1(name), S);
    // Deleting a customer deletes its insurances, and through the rules below their risks and
    // coverages too. The third argument must be the name of the to-one relationship that Insurance
    // declares back to Customer.
    customer.toMany(QStringLiteral("insurances"), QStringLiteral("Insurance"), QStringLiteral("customer"),
                    DeleteRule::Cascade);

    // The insurance is found again by its description during an import, hence the required and
    // indexed attribute.
    model->entity(QStringLiteral("Insurance"), {}, factory<Insurance>())
        .attribute(QStringLiteral("insuranceDescription"), S, required, {}, indexed)
        .toOne(QStringLiteral("customer"), QStringLiteral("Customer"), QStringLiteral("insurances"))
        .toMany(QStringLiteral("riscs"), QStringLiteral("Risc"), QStringLiteral("insurance"), DeleteRule::Cascade);

    // The base entity of the car and travel risks, which name it as their parent below and so
    // share its attributes and relationships.
    auto &risc = model->entity(QStringLiteral("Risc"), {}, factory<Risc>());
    // The names must match the texts that the getters of Risc and setBaseValuesFor() use, spelling
    // included, as in "effectiveUntillDate". For productRiscNumber the optional flag is written
    // out only because the index flag comes after it.
    risc.attribute(QStringLiteral("riscNumber"), S, required, {}, indexed)
        .attribute(QStringLiteral("baseRiscNumber"), S)
        .attribute(QStringLiteral("lastChangedDate"), D)
        .attribute(QStringLiteral("expirationDate"), D)
        .attribute(QStringLiteral("validFromDate"), D)
        .attribute(QStringLiteral("effectiveDate"), D)
        .attribute(QStringLiteral("productGroupDescription"), S)
        .attribute(QStringLiteral("productGroupCode"), S)
        .attribute(QStringLiteral("partyReference"), S)
        .attribute(QStringLiteral("extendedDescription"), S)
        .attribute(QStringLiteral("annualPremium"), S)
        .attribute(QStringLiteral("insuranceNumber"), S)
        .attribute(QStringLiteral("effectiveUntillDate"), D)
        .attribute(QStringLiteral("vehicleGroup"), AttributeType::Boolean, required, false)
        .attribute(QStringLiteral("riscProductName"), S)
        .attribute(QStringLiteral("productRiscNumber"), S, optional, {}, indexed)
        .toOne(QStringLiteral("insurance"), QStringLiteral("Insurance"), QStringLiteral("riscs"))
        .toMany(QStringLiteral("coverages"), QStringLiteral("Coverage"), QStringLiteral("risc"), DeleteRule::Cascade);

    // The second argument names the parent entity, so only what a car risk has beyond Risc is
    // listed here.
    auto &car = model->entity(QStringLiteral("CIRisc"), QStringLiteral("Risc"), factory<CIRisc>());
    for (const char *name : {"registrationNumber", "type", "make", "model", "annualDrivingDistance", "firstRegisteredYear", "bonus"})
        car.attribute(QString::fromLatin1(name), S);
    // Has its own "type" attribute, as the car risk does; Risc itself has none. Sums, durations
    // and the number of persons are kept as text.
    auto &travel = model->entity(QStringLiteral("TIRisc"), QStringLiteral("Risc"), factory<TIRisc>());
    for (const char *name : {"type", "scope", "luggageSumOnePerson", "luggageSumFamily", "durationOnePerson",
                             "durationFamily", "area", "numberOfPersons"})
        travel.attribute(QString::fromLatin1(name), S);

    // The ranking is a number because Risc orders coverages by it, and it may be missing, a case
    // which Risc::allCoverages() handles.
    model->entity(QStringLiteral("Coverage"), {}, factory<Coverage>())
        .attribute(QStringLiteral("productCoverageName"), S, required)
        .attribute(QStringLiteral("insuranceSumCode"), S)
        .attribute(QStringLiteral("insuranceSumDescription"), S)
        .attribute(QStringLiteral("deductableCode"), S)
        .attribute(QStringLiteral("deductableDescription"), S)
        .attribute(QStringLiteral("annualPremium"), S)
        .attribute(QStringLiteral("ranking"), AttributeType::Integer)
        .attribute(QStringLiteral("extendedDescriptionsString"), S)
        .attribute(QStringLiteral("scopeListString"), S)
        .toOne(QStringLiteral("risc"), QStringLiteral("Risc"), QStringLiteral("coverages"));

    // Refers to an insurance and a risk only by their numbers as text, so the cascades above do
    // not reach it: deleting a risk leaves its claims stored.
    model->entity(QStringLiteral("Claim"), {}, factory<Claim>())
        .attribute(QStringLiteral("insuranceNumber"), S, required, {}, indexed)
        .attribute(QStringLiteral("claimRunningNumber"), S, required)
        .attribute(QStringLiteral("riscNumber"), S, required)
        .attribute(QStringLiteral("claimDate"), D)
        .attribute(QStringLiteral("reportedDate"), D)
        .attribute(QStringLiteral("isActive"), AttributeType::Boolean, required, false)
        .attribute(QStringLiteral("isCompleted"), AttributeType::Boolean, required, false)
        .attribute(QStringLiteral("claimDescription"), S)
        .attribute(QStringLiteral("claimNumber"), S, required, {}, indexed);

    // Comes after the last entity because relationships name entities declared later, as Customer
    // does with Insurance.
    model->finish();
    return model;
}

} // namespace ck
