/*
 * Declares the stored cover of a risk and the tables that tie its enum cases to attribute names
 * and JSON keys. The static import finds values by JSON key and stores them under attribute names,
 * from which the accessors read them back.
 */
#pragma once

#include "ClaimKit/model/CoreDataEntity.h"
#include "ClaimKit/model/RawValueEnum.h"

#include <platform/store/ManagedObject.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace ck {

// A forward declaration is enough, as only shared pointers to Risc appear here; code that uses its
// members needs Risc.h.
class Risc;

// One cover that a risk includes, matched by its product coverage name within the risk.
class Coverage : public platform::ManagedObject, public CreateableEntity<Coverage>, public FetchableEntity<Coverage> {
public:
    // entityName() reads this for inserts and fetches, so it has to match the entity's name in the
    // store model.
    static constexpr const char *className = "Coverage";

    // A new case also needs a row in the RawValues table below, whose size is written out by hand.
    enum class Attributes {
        ProductCoverageName, InsuranceSumCode, InsuranceSumDescription, DeductableCode, DeductableDescription,
        AnnualPremium, Ranking, ExtendedDescriptionsString, ScopeListString, Risc,
    };
    // DictionaryDescriptionValueKey is not a key of the cover itself: it is looked up in each
    // element of the two description lists.
    enum class JSONKeys {
        ProductCoverageName, InsuranceSumCode, InsuranceSumDescription, DeductableCode, DeductableDescription,
        AnnualPremium, Ranking, ExtendedDescriptionsDictionary, DictionaryDescriptionValueKey, ScopeListDictionary,
    };

    // Used by fetchAll when the caller passes no descriptor; true sorts the names in ascending
    // order.
    static SortDescriptor defaultSortDescriptor() { return {QStringLiteral("productCoverageName"), true}; }

    QString productCoverageName() const { return stringValue(QStringLiteral("productCoverageName")); }
    QString insuranceSumCode() const { return stringValue(QStringLiteral("insuranceSumCode")); }
    QString insuranceSumDescription() const { return stringValue(QStringLiteral("insuranceSumDescription")); }
    QString deductableCode() const { return stringValue(QStringLiteral("deductableCode")); }
    QString deductableDescription() const { return stringValue(QStringLiteral("deductableDescription")); }
    QString annualPremium() const { return stringValue(QStringLiteral("annualPremium")); }
    // This and the next two return nullopt for an unset attribute, unlike the plain QString
    // getters above.
    std::optional<qint64> ranking() const;
    std::optional<QString> extendedDescriptionsString() const;
    std::optional<QString> scopeListString() const;
    // Null when the relation holds no object or one that is not a Risc.
    std::shared_ptr<Risc> risc() const;

    // Both lists are split from the stored strings on each call and are empty when nothing is
    // stored.
    QStringList extendedDescriptions() const;
    QStringList scopeListDescriptions() const;

    // The only error returned is for a missing product coverage name. The risc must not be null,
    // and saving the context is left to the caller.
    static std::optional<RequestError> insertOrUpdateCoverageFrom(const QJsonObject &json,
                                                                  const std::shared_ptr<Risc> &risc,
                                                                  const ContextPtr &context);
    // Each description with its commas removed, followed by ","; elements without a text
    // "beskrivelse" are skipped.
    static QString joinedDescriptions(const QJsonArray &descriptions);
};

template <>
struct RawValues<Coverage::Attributes> {
    using A = Coverage::Attributes;
    // The size must equal the number of rows: too small fails to compile, too large leaves rows
    // with a null name at the end.
    static constexpr std::array<std::pair<A, const char *>, 10> table{{
        {A::ProductCoverageName, "productCoverageName"}, {A::InsuranceSumCode, "insuranceSumCode"},
        {A::InsuranceSumDescription, "insuranceSumDescription"}, {A::DeductableCode, "deductableCode"},
        {A::DeductableDescription, "deductableDescription"}, {A::AnnualPremium, "annualPremium"},
        {A::Ranking, "ranking"}, {A::ExtendedDescriptionsString, "extendedDescriptionsString"},
        {A::ScopeListString, "scopeListString"}, {A::Risc, "risc"},
    }};
};

// These strings are the back end's field names, whereas the table above holds the store's
// attribute names. A changed string here makes the import miss that value.
template <>
struct RawValues<Coverage::JSONKeys> {
    using K = Coverage::JSONKeys;
    static constexpr std::array<std::pair<K, const char *>, 10> table{{
        {K::ProductCoverageName, "produktdekningnavn"}, {K::InsuranceSumCode, "forsikringsumkode"},
        {K::InsuranceSumDescription, "forsikringsumbeskrivelse"}, {K::DeductableCode, "egenandelkode"},
        {K::DeductableDescription, "egenandelbeskrivelse"}, {K::AnnualPremium, "aarspremie"},
        {K::Ranking, "rangering"}, {K::ExtendedDescriptionsDictionary, "utvidedeBeskrivelser"},
        {K::DictionaryDescriptionValueKey, "beskrivelse"}, {K::ScopeListDictionary, "omfangsliste"},
    }};
};

} // namespace ck
