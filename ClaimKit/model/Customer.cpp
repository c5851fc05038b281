/*
 * Turns the back end's customer JSON into a stored object and gives access to the insurances
 * hanging from it. An import writes through the context it is handed and leaves saving to the
 * caller, as DataManager::importCustomer does with its child context. The insurance import then
 * finds the customer through loggedInCustomer and attaches each insurance with addInsurance, so
 * the customer has to be stored first.
 */
#include "ClaimKit/model/Customer.h"

#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/ModelJSON.h"

namespace ck {

std::shared_ptr<Customer> Customer::newOrUpdatedFrom(const QJsonObject &json, const ContextPtr &context)
{
    using K = JSONKeys;
    const auto id = modeljson::string(json, rawValue(K::Id));
    if (!id)
        return nullptr;
    auto customer = fetchSingle(context, predicate(Attributes::Id, *id));
    if (!customer) {
        customer = create(context);
        customer->setValue(QStringLiteral("id"), *id);
    }
    // The attribute is set whether or not the answer has the key, so an update never keeps an old
    // value for a key that is gone.
    auto text = [&](const char *attribute, K key) {
        customer->setValue(QString::fromLatin1(attribute), modeljson::stringOrEmpty(json, rawValue(key)));
    };
    text("firstName", K::FirstName);
    text("lastName", K::LastName);
    text("email", K::Email);
    text("mobilPhoneNumber", K::MobilePhoneNumber);
    text("fixedPhoneNumber", K::FixedPhoneNumber);

    // The address counts only as an object of strings; anything else reads as an empty one.
    QJsonObject address = json.value(rawValue(K::AddressDictionary)).toObject();
    // One bad member drops the whole address: with postnr as the number 5003 and poststed as a
    // string, the city is emptied too.
    for (const QJsonValue &member : address) {
        if (!member.isString()) {
            address = {};
            break;
        }
    }
    auto addressText = [&](const char *attribute, K key) {
        customer->setValue(QString::fromLatin1(attribute), modeljson::stringOrEmpty(address, rawValue(key)));
    };
    addressText("zipCode", K::ZipCode);
    addressText("city", K::City);
    addressText("streetAddress", K::StreetAddress);
    addressText("addressType", K::AddressType);

    text("partyType", K::PartyType);
    text("partyReference", K::PartyReference);
    text("partyCode", K::PartyCode);
    text("division", K::Division);
    return customer;
}

std::shared_ptr<Customer> Customer::loggedInCustomer(const ContextPtr &context)
{
    // No predicate: whichever customer the context yields is taken as the current one, without
    // comparing ids.
    if (auto customer = fetchSingle(context))
        return customer;
    CK_LOG_ERROR(QStringLiteral("No current customer stored"));
    return nullptr;
}

std::shared_ptr<Customer> Customer::loggedInCustomer()
{
    return loggedInCustomer(DataManager::sharedManager().managedObjectContext());
}

void Customer::addInsurance(const std::shared_ptr<Insurance> &insurance)
{
    addObject(QStringLiteral("insurances"), insurance);
}

void Customer::addInsurances(const std::vector<std::shared_ptr<Insurance>> &insurances)
{
    for (const auto &insurance : insurances)
        addInsurance(insurance);
}

bool Customer::hasInsurances() const
{
    return !objects(QStringLiteral("insurances")).empty();
}

std::vector<std::shared_ptr<Insurance>> Customer::allInsurances() const
{
    std::vector<std::shared_ptr<Insurance>> out;
    for (const auto &object : objects(QStringLiteral("insurances"))) {
        auto insurance = std::dynamic_pointer_cast<Insurance>(object);
        // All or nothing: one object that is not an Insurance empties the whole result, not just
        // its own place.
        if (!insurance)
            return {};
        out.push_back(std::move(insurance));
    }
    return out;
}

} // namespace ck
