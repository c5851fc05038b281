#pragma once

#include "ClaimKit/model/CoreDataEntity.h"
#include "ClaimKit/model/RawValueEnum.h"

#include <platform/store/ManagedObject.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

namespace ck {

class Customer;
class Risc;

enum class InsuranceCategory { CarInsurance, TravelInsurance };

template <>
struct RawValues<InsuranceCategory> {
    static constexpr std::array<std::pair<InsuranceCategory, const char *>, 2> table{{
        {InsuranceCategory::CarInsurance, "CarInsurance"},
        {InsuranceCategory::TravelInsurance, "TravelInsurance"},
    }};
};

// One insurance agreement of the customer, identified by its description, with its risks.
class Insurance : public platform::ManagedObject, public CreateableEntity<Insurance>, public FetchableEntity<Insurance> {
public:
    static constexpr const char *className = "Insurance";

    enum class Attributes { InsuranceDescription, Riscs };
    enum class JSONKeys { InsuranceDescription, Riscs };

    static SortDescriptor defaultSortDescriptor() { return {QStringLiteral("insuranceDescription"), true}; }

    QString insuranceDescription() const { return stringValue(QStringLiteral("insuranceDescription")); }
    std::shared_ptr<Customer> customer() const;

    void addRisc(const std::shared_ptr<Risc> &risc);
    void addRiscs(const std::vector<std::shared_ptr<Risc>> &riscs);
    bool hasRiscs() const;
    std::vector<std::shared_ptr<Risc>> allRiscs() const;
    // From the first risk; nothing without risks.
    std::optional<InsuranceCategory> category() const;

    // The back end's insurance list for the logged-in customer of the context, in list order;
    // each insurance's travel risks before its car risks. Every stored risk that the list did not
    // import is deleted in the context (an insurance stays, without it). Stops at the first
    // failure, with what it did left in the context for the caller to drop.
    static std::optional<RequestError> insertOrUpdateInsurancesForLoggedInCustomerFrom(const QJsonArray &json,
                                                                                      const ContextPtr &context);
    static std::optional<RequestError> insertOrUpdateInsuranceFrom(const QJsonObject &json,
                                                                   const std::shared_ptr<Customer> &customer,
                                                                   const ContextPtr &context);

private:
    using ByDescription = QHash<QString, std::shared_ptr<Insurance>>;
    // The product risk numbers the framework imports, read once for a whole list.
    struct ProductNumbers {
        ProductNumbers();
        QStringList travel;
        QStringList vehicle;
    };
    // The one-insurance import; adds the risks it imported to `imported` when given. Finds the
    // insurance in `known` (the customer's, by description) when given, and adds one it makes.
    static std::optional<RequestError> importInsurance(const QJsonObject &json, const std::shared_ptr<Customer> &customer,
                                                       const ContextPtr &context, const ProductNumbers &numbers,
                                                       QSet<platform::ObjectID> *imported, ByDescription *known);
};

template <>
struct RawValues<Insurance::Attributes> {
    using A = Insurance::Attributes;
    static constexpr std::array<std::pair<A, const char *>, 2> table{{
        {A::InsuranceDescription, "insuranceDescription"}, {A::Riscs, "riscs"},
    }};
};

template <>
struct RawValues<Insurance::JSONKeys> {
    using K = Insurance::JSONKeys;
    static constexpr std::array<std::pair<K, const char *>, 2> table{{
        {K::InsuranceDescription, "beskrivelse"}, {K::Riscs, "risikoer"},
    }};
};

} // namespace ck
