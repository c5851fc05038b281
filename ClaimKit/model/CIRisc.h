#pragma once

#include "ClaimKit/model/Risc.h"

namespace ck {

// A car risk: a risk with the vehicle's values as the back end writes them.
class CIRisc : public Risc, public CreateableEntity<CIRisc>, public FetchableEntity<CIRisc> {
public:
    static constexpr const char *className = "CIRisc";
    using CoreDataEntity<CIRisc>::entityName;
    using CreateableEntity<CIRisc>::create;
    using FetchableEntity<CIRisc>::fetchSingle;
    using FetchableEntity<CIRisc>::fetchAll;

    enum class Attributes { RegistrationNumber, Type, Make, Model, AnnualDrivingDistance, FirstRegisteredYear, Bonus };
    enum class VehicleJSONKeys { RegistrationNumber, VehicleType, Make, Model, AnnualDrivingDistance, FirstRegisteredYear, Bonus };

    std::optional<QString> registrationNumber() const { return optionalString("registrationNumber"); }
    std::optional<QString> type() const { return optionalString("type"); }
    std::optional<QString> make() const { return optionalString("make"); }
    std::optional<QString> model() const { return optionalString("model"); }
    std::optional<QString> annualDrivingDistance() const { return optionalString("annualDrivingDistance"); }
    std::optional<QString> firstRegisteredYear() const { return optionalString("firstRegisteredYear"); }
    std::optional<QString> bonus() const { return optionalString("bonus"); }

    static std::shared_ptr<CIRisc> newOrExistingRiscWith(const QString &riscNumber,
                                                         const std::shared_ptr<Insurance> &insurance,
                                                         const ContextPtr &context);
    // Imports the risk into `insurance`, found by its number or made; `imported` (when given) gets
    // the risk that was found or made, also when the import fails after that.
    static std::optional<RequestError> insertOrUpdateRiscFrom(const QJsonObject &json,
                                                              const std::shared_ptr<Insurance> &insurance,
                                                              const ContextPtr &context,
                                                              std::shared_ptr<Risc> *imported = nullptr);
    static void trySetVehicleSpesificValuesFor(const std::shared_ptr<CIRisc> &risc, const QJsonObject &json);
};

template <>
struct RawValues<CIRisc::Attributes> {
    using A = CIRisc::Attributes;
    static constexpr std::array<std::pair<A, const char *>, 7> table{{
        {A::RegistrationNumber, "registrationNumber"}, {A::Type, "type"}, {A::Make, "make"}, {A::Model, "model"},
        {A::AnnualDrivingDistance, "annualDrivingDistance"}, {A::FirstRegisteredYear, "firstRegisteredYear"},
        {A::Bonus, "bonus"},
    }};
};

template <>
struct RawValues<CIRisc::VehicleJSONKeys> {
    using K = CIRisc::VehicleJSONKeys;
    static constexpr std::array<std::pair<K, const char *>, 7> table{{
        {K::RegistrationNumber, "kjennemerke"}, {K::VehicleType, "type"}, {K::Make, "fabrikat"}, {K::Model, "modell"},
        {K::AnnualDrivingDistance, "aarligKjorelengde"}, {K::FirstRegisteredYear, "aarsmodell"}, {K::Bonus, "bonus"},
    }};
};

// The four car-insurance product tiers, named as the back end names their coverages.
enum class CIProductCoverageType { VognTopp, VognHel, VognHalv, VognGrunn };

template <>
struct RawValues<CIProductCoverageType> {
    using T = CIProductCoverageType;
    static constexpr std::array<std::pair<T, const char *>, 4> table{{
        {T::VognTopp, "Vogn Topp"}, {T::VognHel, "Vogn Hel"}, {T::VognHalv, "Vogn Halv"}, {T::VognGrunn, "Vogn Grunn"},
    }};
};

// The roadside-assistance deductible text for the tier of the risk's highest-ranked coverage.
QString roadsideAssistanceDeductibleCostInformation(const std::shared_ptr<Risc> &risc);

} // namespace ck
