#include "ClaimKit/model/Insurance.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/ModelJSON.h"
#include "ClaimKit/model/Risc.h"
#include "ClaimKit/model/TIRisc.h"

#include "ClaimKit/core/FrameworkConfig.h"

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

std::optional<RequestError> Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(const QJsonArray &json,
                                                                                      const ContextPtr &context)
{
    auto customer = Customer::loggedInCustomer(context);
    if (!customer)
        return RequestError::modelJSONParsingError(QStringLiteral("Could find stored logged in customer"));
    for (const QJsonValue &element : json) {
        if (auto error = insertOrUpdateInsuranceFrom(element.toObject(), customer, context))
            return error;
    }
    return std::nullopt;
}

std::optional<RequestError> Insurance::insertOrUpdateInsuranceFrom(const QJsonObject &json,
                                                                   const std::shared_ptr<Customer> &customer,
                                                                   const ContextPtr &context)
{
    const QString descriptionKey = rawValue(JSONKeys::InsuranceDescription);
    const auto description = modeljson::string(json, descriptionKey);
    if (!description)
        return modeljson::missingKey(descriptionKey);

    // The customer's insurance with this description (exact text equality), if there is one.
    auto insurance = fetchSingle(context, predicate(Attributes::InsuranceDescription, *description)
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

    const QJsonArray travel = Risc::whitelistedRiscsJSONFrom(*riscs, FrameworkConfig::travelProductRiscNumbers());
    const QJsonArray car = Risc::whitelistedRiscsJSONFrom(*riscs, FrameworkConfig::vehicleProductRiscNumbers());
    for (const QJsonValue &risc : travel) {
        if (auto error = TIRisc::insertOrUpdateRiscFrom(risc.toObject(), insurance, context))
            return error;
    }
    for (const QJsonValue &risc : car) {
        if (auto error = CIRisc::insertOrUpdateRiscFrom(risc.toObject(), insurance, context))
            return error;
    }
    customer->addInsurance(insurance);
    return std::nullopt;
}

} // namespace ck
