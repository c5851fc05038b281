#include "ClaimKit/model/Claim.h"

#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/ModelJSON.h"
#include "ClaimKit/model/Risc.h"

namespace ck {

std::optional<QDateTime> Claim::claimDate() const
{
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
    return *insuranceNumber + QLatin1Char(',') + *runningNumber;
}

void Claim::removeObsoleteObjectsIn(const QJsonArray &json, const ContextPtr &context)
{
    if (json.isEmpty()) {
        deleteAll(context);
        return;
    }
    QStringList numbers;
    for (const QJsonValue &element : json) {
        if (const auto number = claimNumber(element.toObject()))
            numbers << *number;
    }
    deleteAll(numbers, rawValue(Attributes::ClaimNumber), context);
}

std::shared_ptr<Claim> Claim::newOrUpdatedFrom(const QJsonObject &json, const ContextPtr &context)
{
    using K = JSONKeys;
    const auto runningNumber = modeljson::string(json, rawValue(K::ClaimRunningNumber));
    const auto insuranceNumber = modeljson::string(json, rawValue(K::InsuranceNumber));
    const auto riscNumber = modeljson::string(json, rawValue(K::RiscNumber));
    if (!runningNumber || !insuranceNumber || !riscNumber)
        return nullptr;

    auto claim = fetchSingle(context, predicate(Attributes::InsuranceNumber, *insuranceNumber)
                                          && predicate(Attributes::ClaimRunningNumber, *runningNumber));
    if (!claim) {
        claim = create(context);
        claim->setValue(QStringLiteral("claimRunningNumber"), *runningNumber);
        claim->setValue(QStringLiteral("riscNumber"), *riscNumber);
        claim->setValue(QStringLiteral("insuranceNumber"), *insuranceNumber);
    }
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

std::vector<std::shared_ptr<Claim>> Claim::activeClaims(const std::shared_ptr<Risc> &risc, const ContextPtr &context)
{
    const Predicate filter = predicate(Attributes::IsActive, true)
                             && predicate(Attributes::RiscNumber, risc->riscNumber())
                             && predicate(Attributes::InsuranceNumber, risc->insuranceNumber());
    return fetchAll(context, filter);
}

std::vector<std::shared_ptr<Claim>> Claim::activeClaims(const std::shared_ptr<Risc> &risc)
{
    return activeClaims(risc, DataManager::sharedManager().managedObjectContext());
}

} // namespace ck
