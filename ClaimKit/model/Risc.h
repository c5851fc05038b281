/*
 * Declares the risk entity shared by car and travel risks, with typed getters over attributes
 * stored by name and values derived from them at each read. Two enumerations with their text
 * tables give the attribute names and the JSON keys, and rawValue() turns a case into its text.
 * The protected templates carry the steps common to the imports of both kinds of risk, and the
 * public static methods do the parts that do not depend on the kind. Attribute names here must
 * agree with those in makeObjectModel().
 */
#pragma once

#include "ClaimKit/model/CoreDataEntity.h"
#include "ClaimKit/model/RawValueEnum.h"

#include <platform/store/ManagedObject.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace ck {

// Declarations are enough, since this header only holds these classes through shared pointers.
// Their full headers are included in the source file, where the casts need them.
class Coverage;
class Insurance;

// The result of category(); a risk whose product risk number is in neither list has no case here
// and gives an empty optional.
enum class RiscCategory { Vehicle, Travel };

template <>
struct RawValues<RiscCategory> {
    // rawValue() and fromRawValue() read these texts as UTF-8, so the file must stay in that
    // encoding for the "ø" to survive.
    static constexpr std::array<std::pair<RiscCategory, const char *>, 2> table{{
        {RiscCategory::Vehicle, "Kjøretøy"},
        {RiscCategory::Travel, "Reise"},
    }};
};

// One insured object of an insurance; stored as a car risk (CIRisc) or a travel risk (TIRisc).
class Risc : public platform::ManagedObject, public CreateableEntity<Risc>, public FetchableEntity<Risc> {
public:
    // The same text as the entity name in makeObjectModel(); the two must change together.
    static constexpr const char *className = "Risc";

    // Insurance and Coverages are relationships, the other cases plain attributes. The enumeration
    // is scoped, so its Insurance case does not clash with the class of that name.
    enum class Attributes {
        RiscNumber, BaseRiscNumber, LastChangedDate, ExpirationDate, ValidFromDate, EffectiveDate,
        ProductGroupDescription, ProductGroupCode, PartyReference, ExtendedDescription, AnnualPremium,
        InsuranceNumber, EffectiveUntillDate, VehicleGroup, RiscProductName, ProductRiscNumber, Insurance, Coverages,
    };
    // Keys of several JSON levels in one enumeration: the group description and code are read from
    // the object under ProductGroupDictionary, not from the risk itself.
    enum class JSONKeys {
        RiscNumber, BaseRiscNumber, LastChangedDate, ExpirationDate, ValidFromDate, EffectiveDate, RiscProductName,
        ProductRiscNumber, ProductGroupDictionary, ProductGroupDescription, ProductGroupCode, PartyReference,
        ExtendedDescription, AnnualPremium, InsuranceNumber, EffectiveUntillDate, VehicleGroup, Coverages,
        // setBaseValuesFor() reads none of the vehicle cases from here on, as they concern car
        // risks only.
        VehicleRegistrationNumber, VehicleType, VehicleMake, VehicleModel, VehicleAnnualDrivingDistance,
        VehicleFirstRegisteredYear, VehicleBonus,
    };

    // Puts risks of the same product next to each other; it sets no order among them.
    static SortDescriptor defaultSortDescriptor() { return {QStringLiteral("productRiscNumber"), true}; }

    QString riscNumber() const { return stringValue(QStringLiteral("riscNumber")); }
    QString baseRiscNumber() const { return stringValue(QStringLiteral("baseRiscNumber")); }
    // The date getters go through date() and return nothing for an unset attribute, so callers
    // must test the result before using it.
    std::optional<QDateTime> lastChangedDate() const { return date("lastChangedDate"); }
    std::optional<QDateTime> expirationDate() const { return date("expirationDate"); }
    std::optional<QDateTime> validFromDate() const { return date("validFromDate"); }
    std::optional<QDateTime> effectiveDate() const { return date("effectiveDate"); }
    QString productGroupDescription() const { return stringValue(QStringLiteral("productGroupDescription")); }
    QString productGroupCode() const { return stringValue(QStringLiteral("productGroupCode")); }
    QString partyReference() const { return stringValue(QStringLiteral("partyReference")); }
    QString extendedDescription() const { return stringValue(QStringLiteral("extendedDescription")); }
    // Kept as the text the back end sent, so it has to be parsed before any calculation.
    QString annualPremium() const { return stringValue(QStringLiteral("annualPremium")); }
    QString insuranceNumber() const { return stringValue(QStringLiteral("insuranceNumber")); }
    std::optional<QDateTime> effectiveUntillDate() const { return date("effectiveUntillDate"); }
    // An attribute without a value reads as false.
    bool vehicleGroup() const { return value(QStringLiteral("vehicleGroup")).toBool(); }
    QString riscProductName() const { return stringValue(QStringLiteral("riscProductName")); }
    // More than a label: category(), isDepricated() and the whitelist filter all depend on an
    // exact match of this text with a configured or given list.
    QString productRiscNumber() const { return stringValue(QStringLiteral("productRiscNumber")); }
    std::shared_ptr<Insurance> insurance() const;

    // Derived values, computed afresh on every read.
    bool isWithinEffectiveDate() const;
    // Rests on the end date alone; neither the category nor isDepricated() has a say, so a
    // deprecated product can still be reported on.
    bool canReportIncidentForRisc() const { return isWithinEffectiveDate(); }
    // Looks the product risk number up in the configured list, so a change there alters the answer
    // for risks already stored.
    bool isDepricated() const;
    // Vehicle or Travel by the product risk number; nothing for a number in neither list.
    std::optional<RiscCategory> category() const;

    // Coverages.
    void addCoverage(const std::shared_ptr<Coverage> &coverage);
    // Adds them one by one through addCoverage(), in the order given; an empty list changes
    // nothing.
    void addCoverages(const std::vector<std::shared_ptr<Coverage>> &coverages);
    // Asks the relationship directly, without the cast and sort of allCoverages(), which makes it
    // the cheaper test for emptiness.
    bool hasCoverages() const;
    // By ranking ascending, unranked first.
    std::vector<std::shared_ptr<Coverage>> allCoverages() const;
    // The name from the highest-ranked coverage; an unranked one is used only when no coverage has
    // a ranking. Nothing without coverages.
    std::optional<QString> productCoverageName() const;
    // Describes one coverage, the first of allCoverages(), not all of them; empty without
    // coverages.
    QStringList includedCoverageDescriptions() const;

    // Expects a risk that already exists and has its number. It reports no error: missing texts
    // get a fallback and missing dates are skipped.
    static void setBaseValuesFor(const std::shared_ptr<Risc> &risc, const QJsonObject &json);
    // Works on the JSON alone, so risks of unwanted products can be left out before any object is
    // made for them.
    static QJsonArray whitelistedRiscsJSONFrom(const QJsonArray &riscs, const QStringList &productRiscNumberWhitelist);
    // An empty result means success. After an error the risk may hold part of its coverages, and
    // the caller has to drop the context's changes.
    static std::optional<RequestError> addCoverageFor(const std::shared_ptr<Risc> &risc, const QJsonObject &json,
                                                      const ContextPtr &context);

protected:
    // Takes the attribute name as a plain literal, read as Latin-1, which must match the object
    // model exactly.
    std::optional<QDateTime> date(const char *attribute) const;
    // For attributes where "not set" must stay distinct from an empty text; the public text
    // getters use stringValue() and return a plain QString.
    std::optional<QString> optionalString(const char *attribute) const;
    // Find or create a risk of entity `Kind` with the number in the insurance.
    template <typename Kind>
    static std::shared_ptr<Kind> newOrExisting(const QString &riscNumber, const std::shared_ptr<Insurance> &insurance,
                                               const ContextPtr &context);
    // The steps every car and travel risk import shares, before its own values.
    template <typename Kind>
    static std::optional<RequestError> importCommon(const QJsonObject &json, const std::shared_ptr<Insurance> &insurance,
                                                    const ContextPtr &context, std::shared_ptr<Kind> &risc);
};

// Needs a pair for each case, since rawValue() returns a null string for a case it cannot find.
// The texts are the names in makeObjectModel(): 16 attributes and 2 relationships.
template <>
struct RawValues<Risc::Attributes> {
    using A = Risc::Attributes;
    // The size is written by hand and must grow with the list. Too small a number does not
    // compile, but too large a one leaves entries with a null text, which fromRawValue() would
    // match with an empty input.
    static constexpr std::array<std::pair<A, const char *>, 18> table{{
        {A::RiscNumber, "riscNumber"}, {A::BaseRiscNumber, "baseRiscNumber"},
        {A::LastChangedDate, "lastChangedDate"}, {A::ExpirationDate, "expirationDate"},
        {A::ValidFromDate, "validFromDate"}, {A::EffectiveDate, "effectiveDate"},
        {A::ProductGroupDescription, "productGroupDescription"}, {A::ProductGroupCode, "productGroupCode"},
        {A::PartyReference, "partyReference"}, {A::ExtendedDescription, "extendedDescription"},
        {A::AnnualPremium, "annualPremium"}, {A::InsuranceNumber, "insuranceNumber"},
        {A::EffectiveUntillDate, "effectiveUntillDate"}, {A::VehicleGroup, "vehicleGroup"},
        {A::RiscProductName, "riscProductName"}, {A::ProductRiscNumber, "productRiscNumber"},
        {A::Insurance, "insurance"}, {A::Coverages, "coverages"},
    }};
};

// The back end's own key names. JSON keys are case-sensitive, so the capital in "ikraftDato"
// matters as much as the lower case in "endretdato".
template <>
struct RawValues<Risc::JSONKeys> {
    using K = Risc::JSONKeys;
    // The "beskrivelse" and "kode" keys belong to the nested group: the product group code is the
    // "kode" value inside the "produktgruppe" object. Insurance also uses "beskrivelse", for its
    // own description in another object.
    static constexpr std::array<std::pair<K, const char *>, 25> table{{
        {K::RiscNumber, "risikonummer"}, {K::BaseRiscNumber, "grunnrisikonummer"}, {K::LastChangedDate, "endretdato"},
        {K::ExpirationDate, "utlopsdato"}, {K::ValidFromDate, "gjelderfradato"}, {K::EffectiveDate, "ikraftDato"},
        {K::RiscProductName, "risikoproduktnavn"}, {K::ProductRiscNumber, "produktrisikonummer"},
        {K::ProductGroupDictionary, "produktgruppe"}, {K::ProductGroupDescription, "beskrivelse"},
        {K::ProductGroupCode, "kode"}, {K::PartyReference, "partref"}, {K::ExtendedDescription, "utvidetBeskrivelse"},
        {K::AnnualPremium, "aarspremie"}, {K::InsuranceNumber, "forsikringsnummer"},
        {K::EffectiveUntillDate, "gjeldertildato"}, {K::VehicleGroup, "kjoretoygruppe"}, {K::Coverages, "dekninger"},
        {K::VehicleRegistrationNumber, "kjennemerke"}, {K::VehicleType, "type"}, {K::VehicleMake, "fabrikat"},
        {K::VehicleModel, "modell"}, {K::VehicleAnnualDrivingDistance, "aarligKjorelengde"},
        {K::VehicleFirstRegisteredYear, "aarsmodell"}, {K::VehicleBonus, "bonus"},
    }};
};

} // namespace ck
