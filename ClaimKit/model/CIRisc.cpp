/*
 * Imports car risks from the back end's JSON and picks the roadside-assistance text for a risk's
 * product tier. An import runs the shared importCommon first and adds the vehicle values only when
 * that reports no error. The text function takes a plain Risc and looks at nothing but its
 * coverage name.
 */
#include "ClaimKit/model/CIRisc.h"

#include "ClaimKit/model/RiscImport.h"

namespace ck {

std::shared_ptr<CIRisc> CIRisc::newOrExistingRiscWith(const QString &riscNumber,
                                                      const std::shared_ptr<Insurance> &insurance,
                                                      const ContextPtr &context)
{
    return newOrExisting<CIRisc>(riscNumber, insurance, context);
}

std::optional<RequestError> CIRisc::insertOrUpdateRiscFrom(const QJsonObject &json,
                                                           const std::shared_ptr<Insurance> &insurance,
                                                           const ContextPtr &context, std::shared_ptr<Risc> *imported)
{
    std::shared_ptr<CIRisc> risc;
    auto error = importCommon<CIRisc>(json, insurance, context, risc);
    if (imported)
        *imported = risc;
    // After an error no vehicle value is written here, but the caller has already been given
    // whatever risc importCommon left.
    if (error)
        return error;
    trySetVehicleSpesificValuesFor(risc, json);
    return std::nullopt;
}

void CIRisc::trySetVehicleSpesificValuesFor(const std::shared_ptr<CIRisc> &risc, const QJsonObject &json)
{
    using K = VehicleJSONKeys;
    // Pairs each JSON key with the attribute that receives it. The two names often differ:
    // "kjennemerke" goes to "registrationNumber" and "aarsmodell" to "firstRegisteredYear".
    const std::pair<K, QString> fields[] = {
        {K::RegistrationNumber, QStringLiteral("registrationNumber")}, {K::VehicleType, QStringLiteral("type")},
        {K::Make, QStringLiteral("make")}, {K::Model, QStringLiteral("model")},
        {K::AnnualDrivingDistance, QStringLiteral("annualDrivingDistance")},
        {K::FirstRegisteredYear, QStringLiteral("firstRegisteredYear")}, {K::Bonus, QStringLiteral("bonus")},
    };
    for (const auto &[key, attribute] : fields) {
        // A key that yields no string is skipped, so an import without it keeps the value stored
        // earlier.
        if (const auto text = modeljson::string(json, rawValue(key)))
            risc->setValue(attribute, *text);
    }
}

QString roadsideAssistanceDeductibleCostInformation(const std::shared_ptr<Risc> &risc)
{
    // A null risc, a missing coverage name and a name outside the four tiers all end up as an
    // empty tier and give the null QString.
    const auto name = risc ? risc->productCoverageName() : std::nullopt;
    const auto tier = name ? fromRawValue<CIProductCoverageType>(*name) : std::nullopt;
    if (!tier)
        return QString();
    switch (*tier) {
    case CIProductCoverageType::VognTopp:
        return QStringLiteral("Med Vogn Topp får du veihjelp, uten å betale egenandel, selv hjemme på din egen gårdsplass.");
    case CIProductCoverageType::VognHel:
        return QStringLiteral("Med Vogn Hel får du veihjelp, selv hjemme på din egen gårdsplass. Egenandelen er 500 kroner.");
    case CIProductCoverageType::VognHalv:
        return QStringLiteral("Med Vogn Halv får du veihjelp, selv hjemme på din egen gårdsplass. Egenandelen er 500 kroner.");
    // Listed although it has no text, so that the switch names every tier.
    case CIProductCoverageType::VognGrunn:
        return QString();
    }
    return QString();
}

} // namespace ck
