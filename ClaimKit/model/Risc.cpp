/*
 * Reads the stored values of a risk, derives its state and category from them, and fills it from
 * the back end's JSON. The product risk number decides the category, the deprecation and the
 * whitelist filter, while the ranking of the coverages decides their order and which one gives the
 * product name. In an import, setBaseValuesFor() copies the plain values and addCoverageFor()
 * passes each coverage object on to Coverage. None of these methods saves the context; that is
 * left to the caller.
 */
#include "ClaimKit/model/Risc.h"

#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/ModelJSON.h"

#include "ClaimKit/core/FrameworkConfig.h"

#include <algorithm>

namespace ck {

std::optional<QDateTime> Risc::date(const char *attribute) const
{
    // An attribute without a value gives an invalid QVariant. Testing it first returns nothing
    // instead of the invalid QDateTime that the conversion would make.
    const QVariant stored = value(QString::fromLatin1(attribute));
    if (!stored.isValid())
        return std::nullopt;
    return stored.toDateTime();
}

std::optional<QString> Risc::optionalString(const char *attribute) const
{
    // Keeps an attribute that was never set apart from one that holds an empty text, which
    // toString() alone would not.
    const QVariant stored = value(QString::fromLatin1(attribute));
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

std::shared_ptr<Insurance> Risc::insurance() const
{
    // Null when the risk belongs to no insurance, so callers must test the result.
    return std::dynamic_pointer_cast<Insurance>(object(QStringLiteral("insurance")));
}

bool Risc::isWithinEffectiveDate() const
{
    const auto until = effectiveUntillDate();
    // A risk without an end date counts as not within it. The comparison is strict, so a risk
    // ending at this very millisecond is already outside.
    return until && until->toMSecsSinceEpoch() > QDateTime::currentMSecsSinceEpoch();
}

bool Risc::isDepricated() const
{
    return FrameworkConfig::deprecatedProductRiscNumbers().contains(productRiscNumber());
}

std::optional<RiscCategory> Risc::category() const
{
    const QString number = productRiscNumber();
    // The vehicle list is asked first, so a number found in both lists would give Vehicle.
    if (FrameworkConfig::vehicleProductRiscNumbers().contains(number))
        return RiscCategory::Vehicle;
    if (FrameworkConfig::travelProductRiscNumbers().contains(number))
        return RiscCategory::Travel;
    return std::nullopt;
}

// Does not set riscNumber, the key by which a risk is found or created before its values are
// filled in.
void Risc::setBaseValuesFor(const std::shared_ptr<Risc> &risc, const QJsonObject &json)
{
    using K = JSONKeys;
    // A missing text still overwrites the attribute, so a repeated import does not keep the old
    // text.
    auto text = [&](const QString &attribute, const QJsonObject &from, K key) {
        risc->setValue(attribute, modeljson::stringOrEmpty(from, rawValue(key)));
    };
    text(QStringLiteral("baseRiscNumber"), json, K::BaseRiscNumber);
    text(QStringLiteral("riscProductName"), json, K::RiscProductName);
    text(QStringLiteral("productRiscNumber"), json, K::ProductRiscNumber);
    text(QStringLiteral("partyReference"), json, K::PartyReference);
    text(QStringLiteral("extendedDescription"), json, K::ExtendedDescription);
    text(QStringLiteral("annualPremium"), json, K::AnnualPremium);
    text(QStringLiteral("insuranceNumber"), json, K::InsuranceNumber);

    risc->setValue(QStringLiteral("vehicleGroup"), modeljson::truth(json, rawValue(K::VehicleGroup)));

    // A missing or wrongly typed group becomes an empty object, so both texts below get the
    // fallback and the import goes on.
    const QJsonObject group = json.value(rawValue(K::ProductGroupDictionary)).toObject();
    text(QStringLiteral("productGroupCode"), group, K::ProductGroupCode);
    text(QStringLiteral("productGroupDescription"), group, K::ProductGroupDescription);

    // Unlike the texts, a date that is missing or unusable leaves the stored one as it was.
    auto date = [&](const QString &attribute, K key) {
        if (const auto instant = modeljson::date(json, rawValue(key)))
            risc->setValue(attribute, *instant);
    };
    date(QStringLiteral("lastChangedDate"), K::LastChangedDate);
    date(QStringLiteral("expirationDate"), K::ExpirationDate);
    date(QStringLiteral("validFromDate"), K::ValidFromDate);
    date(QStringLiteral("effectiveDate"), K::EffectiveDate);
    date(QStringLiteral("effectiveUntillDate"), K::EffectiveUntillDate);
}

QJsonArray Risc::whitelistedRiscsJSONFrom(const QJsonArray &riscs, const QStringList &productRiscNumberWhitelist)
{
    QJsonArray kept;
    const QString key = rawValue(JSONKeys::ProductRiscNumber);
    for (const QJsonValue &risc : riscs) {
        // An element that is not an object, or whose number is not a JSON string, has no number
        // here and is dropped. The order is kept: with a whitelist of 10 and 20, risks numbered
        // 20, 30, 10 give 20, 10.
        const auto number = modeljson::string(risc.toObject(), key);
        if (number && productRiscNumberWhitelist.contains(*number))
            kept.append(risc);
    }
    return kept;
}

std::optional<RequestError> Risc::addCoverageFor(const std::shared_ptr<Risc> &risc, const QJsonObject &json,
                                                 const ContextPtr &context)
{
    const QString key = rawValue(JSONKeys::Coverages);
    const auto coverages = modeljson::arrayOfObjects(json, key);
    // The key is required, though its array may be empty. All elements are checked here, before
    // the first coverage is imported.
    if (!coverages)
        return modeljson::missingKey(key);
    for (const QJsonValue &coverage : *coverages) {
        // Stops at the first failure; coverages imported before it stay in the context.
        if (auto error = Coverage::insertOrUpdateCoverageFrom(coverage.toObject(), risc, context))
            return error;
    }
    return std::nullopt;
}

void Risc::addCoverage(const std::shared_ptr<Coverage> &coverage)
{
    addObject(QStringLiteral("coverages"), coverage);
}

void Risc::addCoverages(const std::vector<std::shared_ptr<Coverage>> &coverages)
{
    for (const auto &coverage : coverages)
        addCoverage(coverage);
}

bool Risc::hasCoverages() const
{
    return !objects(QStringLiteral("coverages")).empty();
}

std::vector<std::shared_ptr<Coverage>> Risc::allCoverages() const
{
    std::vector<std::shared_ptr<Coverage>> out;
    for (const auto &object : objects(QStringLiteral("coverages"))) {
        if (auto coverage = std::dynamic_pointer_cast<Coverage>(object))
            out.push_back(std::move(coverage));
    }
    // Unranked first, then by ranking.
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        // Two unranked coverages compare as equal, which the sort needs for a consistent order.
        // Rankings 2, none, 1 come out as none, 1, 2.
        const auto x = a->ranking(), y = b->ranking();
        if (!x || !y)
            return !x && y;
        return *x < *y;
    });
    return out;
}

std::optional<QString> Risc::productCoverageName() const
{
    auto coverages = allCoverages();
    if (coverages.empty())
        return std::nullopt;
    // The highest ranking; unranked coverages after every ranked one.
    const auto best = std::min_element(coverages.begin(), coverages.end(), [](const auto &a, const auto &b) {
        // The comparison is turned round, so the "smallest" element is the one ranked highest:
        // from none, 1, 2 it picks 2. On a tie the first in the order of allCoverages() wins.
        const auto x = a->ranking(), y = b->ranking();
        if (!x || !y)
            return x.has_value() && !y;
        return *x > *y;
    });
    return (*best)->productCoverageName();
}

QStringList Risc::includedCoverageDescriptions() const
{
    const auto coverages = allCoverages();
    if (coverages.empty())
        return {};
    // The front is an unranked coverage if there is one, otherwise the lowest ranking. Its
    // extended descriptions come before its scope list.
    return coverages.front()->extendedDescriptions() + coverages.front()->scopeListDescriptions();
}

} // namespace ck
