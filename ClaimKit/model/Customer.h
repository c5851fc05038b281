/*
 * Declares the customer entity and the two name tables that carry its data from JSON to store.
 * Values live in the managed object under string names and the getters read them from there on
 * each call, so the class adds no per-object fields. JSONKeys gives the names in the back end's
 * answer, Attributes those in the store; newOrUpdatedFrom reads the answer by the first and finds
 * an existing customer by the second.
 */
#pragma once

#include "ClaimKit/model/CoreDataEntity.h"
#include "ClaimKit/model/RawValueEnum.h"

#include <platform/store/ManagedObject.h>

#include <QJsonObject>

namespace ck {

// A forward declaration is enough here, since the class names Insurance only inside shared_ptr;
// Customer.cpp includes the full type for its cast.
class Insurance;

// The signed-in customer, with the insurances below it.
class Customer : public platform::ManagedObject, public CreateableEntity<Customer>, public FetchableEntity<Customer> {
public:
    static constexpr const char *className = "Customer";

    enum class Attributes {
        Id, FirstName, LastName, Email, MobilPhoneNumber, FixedPhoneNumber, ZipCode, City, StreetAddress,
        PartyType, PartyReference, PartyCode, Division, Insurances,
    };
    // ZipCode, City, StreetAddress and AddressType are read inside the AddressDictionary object,
    // the rest at the top level of the answer.
    enum class JSONKeys {
        Id, FirstName, LastName, Email, MobilePhoneNumber, FixedPhoneNumber, AddressDictionary, ZipCode, City,
        StreetAddress, AddressType, PartyType, PartyReference, PartyCode, Division,
    };

    // FRCFetchable puts this into the fetch request when it is instantiated for this entity.
    static SortDescriptor defaultSortDescriptor() { return {QStringLiteral("firstName"), true}; }

    QString id() const { return stringValue(QStringLiteral("id")); }
    QString firstName() const { return stringValue(QStringLiteral("firstName")); }
    QString lastName() const { return stringValue(QStringLiteral("lastName")); }
    QString email() const { return stringValue(QStringLiteral("email")); }
    // The stored name is spelled with mobil, unlike the JSON enumerator MobilePhoneNumber; this
    // getter, the import's setValue and the Attributes table must agree on it.
    QString mobilPhoneNumber() const { return stringValue(QStringLiteral("mobilPhoneNumber")); }
    QString fixedPhoneNumber() const { return stringValue(QStringLiteral("fixedPhoneNumber")); }
    QString zipCode() const { return stringValue(QStringLiteral("zipCode")); }
    QString city() const { return stringValue(QStringLiteral("city")); }
    QString streetAddress() const { return stringValue(QStringLiteral("streetAddress")); }
    QString addressType() const { return stringValue(QStringLiteral("addressType")); }
    QString partyType() const { return stringValue(QStringLiteral("partyType")); }
    QString partyReference() const { return stringValue(QStringLiteral("partyReference")); }
    QString partyCode() const { return stringValue(QStringLiteral("partyCode")); }
    QString division() const { return stringValue(QStringLiteral("division")); }

    // Inserts or updates the customer by "id"; nothing when "id" is missing or not a string.
    static std::shared_ptr<Customer> newOrUpdatedFrom(const QJsonObject &json, const ContextPtr &context);
    // The stored customer of the context, or nothing (logged as an error).
    static std::shared_ptr<Customer> loggedInCustomer(const ContextPtr &context);
    // The same in the data manager's main context (main thread only).
    static std::shared_ptr<Customer> loggedInCustomer();

    void addInsurance(const std::shared_ptr<Insurance> &insurance);
    void addInsurances(const std::vector<std::shared_ptr<Insurance>> &insurances);
    bool hasInsurances() const;
    std::vector<std::shared_ptr<Insurance>> allInsurances() const;
};

template <>
struct RawValues<Customer::Attributes> {
    using A = Customer::Attributes;
    // The size is set by hand: a 15th row does not compile, while a missing one leaves a last pair
    // of Id and a null text.
    static constexpr std::array<std::pair<A, const char *>, 14> table{{
        {A::Id, "id"}, {A::FirstName, "firstName"}, {A::LastName, "lastName"}, {A::Email, "email"},
        {A::MobilPhoneNumber, "mobilPhoneNumber"}, {A::FixedPhoneNumber, "fixedPhoneNumber"},
        {A::ZipCode, "zipCode"}, {A::City, "city"}, {A::StreetAddress, "streetAddress"},
        {A::PartyType, "partyType"}, {A::PartyReference, "partyReference"}, {A::PartyCode, "partyCode"},
        {A::Division, "division"}, {A::Insurances, "insurances"},
    }};
};

template <>
struct RawValues<Customer::JSONKeys> {
    using K = Customer::JSONKeys;
    // These texts are the back end's: a value read under fornavn is stored under firstName.
    static constexpr std::array<std::pair<K, const char *>, 15> table{{
        {K::Id, "id"}, {K::FirstName, "fornavn"}, {K::LastName, "etternavn"}, {K::Email, "epost"},
        {K::MobilePhoneNumber, "mobil"}, {K::FixedPhoneNumber, "fastTelefon"}, {K::AddressDictionary, "adresse"},
        {K::ZipCode, "postnr"}, {K::City, "poststed"}, {K::StreetAddress, "adresselinje1"},
        {K::AddressType, "adresseType"}, {K::PartyType, "parttype"}, {K::PartyReference, "partref"},
        {K::PartyCode, "partkode"}, {K::Division, "divisjon"},
    }};
};

} // namespace ck
