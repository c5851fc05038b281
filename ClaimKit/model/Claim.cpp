/*
 * Keeps the stored claims in step with the back end's list and finds the active claims of a risk.
 * importList first deletes the claims whose number the list lacks, then passes each element to
 * importClaim, which finds or creates the claim and writes its values. newOrUpdatedFrom shares
 * importClaim but looks the claim up with a fetch, where importList normally uses a hash filled
 * once. All changes stay in the given context, and nothing here saves it.
 */
#include "ClaimKit/model/Claim.h"

#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/ModelJSON.h"
#include "ClaimKit/model/Risc.h"

namespace ck {

std::optional<QDateTime> Claim::claimDate() const
{
    // An invalid QVariant becomes nullopt, so callers can tell a missing date from a stored one.
    const QVariant stored = value(QStringLiteral("claimDate"));
    return stored.isValid() ? std::optional<QDateTime>(stored.toDateTime()) : std::nullopt;
}

std::optional<QDateTime> Claim::reportedDate() const
{
    const QVariant stored = value(QStringLiteral("reportedDate"));
    return stored.isValid() ? std::optional<QDateTime>(stored.toDateTime()) : std::nullopt;
}

std::optional<QString> Claim::claimDescription() const
{
    // importClaim stores an invalid QVariant when the JSON has no description; it is read back
    // here as nullopt, distinct from an empty text.
    const QVariant stored = value(QStringLiteral("claimDescription"));
    return stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
}

std::optional<QString> Claim::claimNumber(const QJsonObject &json)
{
    const auto insuranceNumber = modeljson::string(json, rawValue(JSONKeys::InsuranceNumber));
    if (!insuranceNumber)
        return std::nullopt;
    const auto runningNumber = modeljson::string(json, rawValue(JSONKeys::ClaimRunningNumber));
    if (!runningNumber)
        return std::nullopt;
    // Insurance number "123" and running number "4" give "123,4". importClaim writes the same form
    // into the claimNumber attribute, and removeObsoleteObjectsIn compares the two, so both places
    // must change together.
    return *insuranceNumber + QLatin1Char(',') + *runningNumber;
}

void Claim::removeObsoleteObjectsIn(const QJsonArray &json, const ContextPtr &context)
{
    // The empty list needs its own branch, because the deleteAll that takes values does nothing
    // when it gets none.
    if (json.isEmpty()) {
        deleteAll(context);
        return;
    }
    QStringList numbers;
    numbers.reserve(json.size());
    for (const QJsonValue &element : json) {
        // An element without both numbers adds nothing. If no element adds a number, the call
        // below deletes nothing.
        if (const auto number = claimNumber(element.toObject()))
            numbers << *number;
    }
    // With "1,1", "1,2" and "1,3" stored and "1,1" and "1,3" in the list, only "1,2" is deleted.
    deleteAll(numbers, rawValue(Attributes::ClaimNumber), context);
}

namespace {

using ClaimKey = std::pair<QString, QString>; // insurance number, running number

// The claim of `json`, found with `find` (by insurance number and running number) or made and
// handed to `made`; its values set from the JSON. Nothing when a number is missing.
template <typename Find, typename Made>
std::shared_ptr<Claim> importClaim(const QJsonObject &json, const ContextPtr &context, Find &&find, Made &&made)
{
    using K = Claim::JSONKeys;
    const auto runningNumber = modeljson::string(json, rawValue(K::ClaimRunningNumber));
    const auto insuranceNumber = modeljson::string(json, rawValue(K::InsuranceNumber));
    const auto riscNumber = modeljson::string(json, rawValue(K::RiscNumber));
    // The risc number is required here, though claimNumber does without it. An element lacking
    // only that one updates nothing, yet still protects its stored claim from removal.
    if (!runningNumber || !insuranceNumber || !riscNumber)
        return nullptr;

    auto claim = find(*insuranceNumber, *runningNumber);
    // The three numbers are written only at creation, so riscNumber keeps its first value through
    // later updates.
    if (!claim) {
        claim = Claim::create(context);
        claim->setValue(QStringLiteral("claimRunningNumber"), *runningNumber);
        claim->setValue(QStringLiteral("riscNumber"), *riscNumber);
        claim->setValue(QStringLiteral("insuranceNumber"), *insuranceNumber);
        // Handing over the new claim lets importList find it again when a later element repeats
        // the same numbers, which then updates it instead of making a second one.
        made(ClaimKey{*insuranceNumber, *runningNumber}, claim);
    }
    // A date that is missing leaves the stored one in place. The flags and the description below
    // are written each time, and a missing description clears the old one.
    if (const auto date = modeljson::date(json, rawValue(K::ClaimDate)))
        claim->setValue(QStringLiteral("claimDate"), *date);
    if (const auto date = modeljson::date(json, rawValue(K::ReportedDate)))
        claim->setValue(QStringLiteral("reportedDate"), *date);
    claim->setValue(QStringLiteral("isActive"), modeljson::truth(json, rawValue(K::IsActive)));
    claim->setValue(QStringLiteral("isCompleted"), modeljson::truth(json, rawValue(K::IsCompleted)));
    const auto description = modeljson::string(json, rawValue(K::ClaimDescription));
    claim->setValue(QStringLiteral("claimDescription"), description ? QVariant(*description) : QVariant());
    claim->setValue(QStringLiteral("claimNumber"), *insuranceNumber + QLatin1Char(',') + *runningNumber);
    return claim;
}

} // namespace

std::shared_ptr<Claim> Claim::newOrUpdatedFrom(const QJsonObject &json, const ContextPtr &context)
{
    return importClaim(
        json, context,
        [&](const QString &insuranceNumber, const QString &runningNumber) {
            return fetchSingle(context, predicate(Attributes::InsuranceNumber, insuranceNumber)
                                            && predicate(Attributes::ClaimRunningNumber, runningNumber));
        },
        [](const ClaimKey &, const std::shared_ptr<Claim> &) {});
}

void Claim::importList(const QJsonArray &json, const ContextPtr &context)
{
    // Must come before the fetch below; otherwise byNumbers could hold claims that are then
    // deleted, and the loop would update those.
    removeObsoleteObjectsIn(json, context);
    // Every claim the context sees, looked up in one fetch instead of one per element. Where
    // several hold the same numbers, the first made (the lowest key) is the one a lookup finds.
    platform::StoreError error;
    const auto stored = context->fetch(platform::FetchRequest(entityName()), &error);
    // Without the lookup table the import still goes on, with a fetch for each element.
    if (!stored) {
        CK_LOG_ERROR(QStringLiteral("Failed to fetch objects for entity \"%1\" with error %2")
                         .arg(entityName(), error.localizedDescription()));
        for (const QJsonValue &element : json)
            newOrUpdatedFrom(element.toObject(), context);
        return;
    }
    QHash<ClaimKey, std::shared_ptr<Claim>> byNumbers;
    // Room for the stored claims plus one new claim per element, which is the most the import can
    // add.
    byNumbers.reserve(qsizetype(stored->size()) + json.size());
    for (const auto &object : *stored) {
        auto claim = std::dynamic_pointer_cast<Claim>(object);
        if (!claim)
            continue;
        const QVariant insuranceNumber = claim->value(QStringLiteral("insuranceNumber"));
        const QVariant runningNumber = claim->value(QStringLiteral("claimRunningNumber"));
        // A claim lacking either number is left out, since toString would file it under an empty
        // text.
        if (!insuranceNumber.isValid() || !runningNumber.isValid())
            continue;
        // For a new key operator[] inserts a null pointer, so an empty slot means the first claim
        // with these numbers. If claims with keys 7 and 3 share them, 3 ends up in the slot
        // whichever comes first.
        auto &slot = byNumbers[ClaimKey{insuranceNumber.toString(), runningNumber.toString()}];
        if (!slot || claim->objectID().pk < slot->objectID().pk)
            slot = std::move(claim);
    }
    for (const QJsonValue &element : json) {
        importClaim(
            element.toObject(), context,
            [&](const QString &insuranceNumber, const QString &runningNumber) {
                // QHash::value gives a null pointer for an unknown key, which importClaim takes as
                // the signal to create the claim.
                return byNumbers.value(ClaimKey{insuranceNumber, runningNumber});
            },
            [&](const ClaimKey &key, const std::shared_ptr<Claim> &claim) { byNumbers.insert(key, claim); });
    }
}

std::vector<std::shared_ptr<Claim>> Claim::activeClaims(const std::shared_ptr<Risc> &risc, const ContextPtr &context)
{
    // The risc must not be null. Both numbers are matched, as a claim holds no relation to its
    // risk.
    const Predicate filter = predicate(Attributes::IsActive, true)
                             && predicate(Attributes::RiscNumber, risc->riscNumber())
                             && predicate(Attributes::InsuranceNumber, risc->insuranceNumber());
    return fetchAll(context, filter);
}

std::vector<std::shared_ptr<Claim>> Claim::activeClaims(const std::shared_ptr<Risc> &risc)
{
    // The claims come from the shared manager's context; use the other overload to search a
    // different one.
    return activeClaims(risc, DataManager::sharedManager().managedObjectContext());
}

} // namespace ck
