#include "ClaimKit/model/Insurance.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/ModelJSON.h"
#include "ClaimKit/model/Risc.h"
#include "ClaimKit/model/TIRisc.h"

#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/core/Logger.h"

#include <platform/store/FetchRequest.h>
#include <platform/store/ManagedObjectContext.h>

namespace ck {

std::shared_ptr<Customer> Insurance::customer() const
{
    return std::dynamic_pointer_cast<Customer>(object(QStringLiteral("customer")));
}

void Insurance::addRisc(const std::shared_ptr<Risc> &risc)
{
    addObject(QStringLiteral("riscs"), risc);
}

void Insurance::addRiscs(const std::vector<std::shared_ptr<Risc>> &riscs)
{
    for (const auto &risc : riscs)
        addRisc(risc);
}

bool Insurance::hasRiscs() const
{
    return !objects(QStringLiteral("riscs")).empty();
}

std::vector<std::shared_ptr<Risc>> Insurance::allRiscs() const
{
    std::vector<std::shared_ptr<Risc>> out;
    for (const auto &object : objects(QStringLiteral("riscs"))) {
        auto risc = std::dynamic_pointer_cast<Risc>(object);
        if (!risc)
            return {};
        out.push_back(std::move(risc));
    }
    return out;
}

std::optional<InsuranceCategory> Insurance::category() const
{
    const auto riscs = allRiscs();
    if (riscs.empty())
        return std::nullopt;
    const auto riscCategory = riscs.front()->category();
    if (!riscCategory)
        return std::nullopt;
    return *riscCategory == RiscCategory::Vehicle ? InsuranceCategory::CarInsurance : InsuranceCategory::TravelInsurance;
}

Insurance::ProductNumbers::ProductNumbers()
    : travel(FrameworkConfig::travelProductRiscNumbers()), vehicle(FrameworkConfig::vehicleProductRiscNumbers())
{
}

namespace {

using RiscIDs = QSet<platform::ObjectID>;

} // namespace

std::optional<RequestError> Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(const QJsonArray &json,
                                                                                      const ContextPtr &context)
{
    auto customer = Customer::loggedInCustomer(context);
    if (!customer)
        return RequestError::modelJSONParsingError(QStringLiteral("Could find stored logged in customer"));
    RiscIDs imported;
    // The customer's insurances by description, looked up in one fetch instead of one per element;
    // of several with the same description, the first made (the lowest key), as a lookup finds it.
    // Without it (the fetch failed) each element looks its insurance up on its own.
    std::optional<ByDescription> known;
    platform::FetchRequest request(entityName());
    request.predicate = Predicate::equal(QStringLiteral("customer"), QVariant::fromValue(customer->objectID()));
    if (const auto stored = context->fetch(request)) {
        known.emplace();
        for (const auto &object : *stored) {
            auto insurance = std::dynamic_pointer_cast<Insurance>(object);
            const QVariant description = insurance ? insurance->value(QStringLiteral("insuranceDescription")) : QVariant();
            if (!description.isValid())
                continue;
            auto &slot = (*known)[description.toString()];
            if (!slot || insurance->objectID().pk < slot->objectID().pk)
                slot = std::move(insurance);
        }
    }
    const ProductNumbers numbers;
    for (const QJsonValue &element : json) {
        if (auto error = importInsurance(element.toObject(), customer, context, numbers, &imported, known ? &*known : nullptr))
            return error;
    }
    // The list is the whole of the customer's insurance. The overview fetches every stored risk,
    // and the back end answers 404 for one it no longer has, on every fetch: a risk this import
    // did not bring in (gone from the list, or of a product the framework no longer handles)
    // goes, in the import's context, so the import's one save removes it with its coverages.
    // Unsorted: which risks go does not depend on the order, and sorting every risk of the
    // customer on each import costs more than the rest of the sweep.
    platform::StoreError error;
    const auto stored = context->fetch(platform::FetchRequest(Risc::entityName()), &error);
    if (!stored)
        CK_LOG_ERROR(QStringLiteral("Failed to fetch objects for entity \"%1\" with error %2")
                         .arg(Risc::entityName(), error.localizedDescription()));
    for (const auto &object : stored.value_or(std::vector<std::shared_ptr<platform::ManagedObject>>())) {
        const auto risc = std::dynamic_pointer_cast<Risc>(object);
        if (!risc || imported.contains(risc->objectID()))
            continue;
        CK_LOG_DEBUG(QStringLiteral("Removing risk %1 of insurance %2: no longer in the insurance list")
                         .arg(risc->riscNumber(), risc->insuranceNumber()));
        context->deleteObject(risc);
    }
    return std::nullopt;
}

std::optional<RequestError> Insurance::insertOrUpdateInsuranceFrom(const QJsonObject &json,
                                                                   const std::shared_ptr<Customer> &customer,
                                                                   const ContextPtr &context)
{
    return importInsurance(json, customer, context, ProductNumbers(), nullptr, nullptr);
}

std::optional<RequestError> Insurance::importInsurance(const QJsonObject &json, const std::shared_ptr<Customer> &customer,
                                                       const ContextPtr &context, const ProductNumbers &numbers,
                                                       QSet<platform::ObjectID> *imported, ByDescription *known)
{
    const QString descriptionKey = rawValue(JSONKeys::InsuranceDescription);
    const auto description = modeljson::string(json, descriptionKey);
    if (!description)
        return modeljson::missingKey(descriptionKey);

    // The customer's insurance with this description (exact text equality), if there is one.
    auto insurance = known ? known->value(*description)
                           : fetchSingle(context, predicate(Attributes::InsuranceDescription, *description)
                                                      && Predicate::equal(QStringLiteral("customer"),
                                                                          QVariant::fromValue(customer->objectID())));
    if (!insurance) {
        insurance = create(context);
        insurance->setValue(QStringLiteral("insuranceDescription"), *description);
    }

    const QString riscsKey = rawValue(JSONKeys::Riscs);
    const auto riscs = modeljson::arrayOfObjects(json, riscsKey);
    if (!riscs)
        return modeljson::missingKey(riscsKey);

    const QJsonArray travel = Risc::whitelistedRiscsJSONFrom(*riscs, numbers.travel);
    const QJsonArray car = Risc::whitelistedRiscsJSONFrom(*riscs, numbers.vehicle);
    // Each import hands back the risk it found or made: that one stays when the list's sweep runs.
    std::shared_ptr<Risc> risc;
    for (const QJsonValue &element : travel) {
        if (auto error = TIRisc::insertOrUpdateRiscFrom(element.toObject(), insurance, context, &risc))
            return error;
        if (imported)
            imported->insert(risc->objectID());
    }
    for (const QJsonValue &element : car) {
        if (auto error = CIRisc::insertOrUpdateRiscFrom(element.toObject(), insurance, context, &risc))
            return error;
        if (imported)
            imported->insert(risc->objectID());
    }
    customer->addInsurance(insurance);
    if (known && !known->contains(*description))
        known->insert(*description, insurance);
    return std::nullopt;
}

} // namespace ck
