#pragma once

#include "ClaimKit/model/CoreDataEntity.h"
#include "ClaimKit/model/RawValueEnum.h"

#include <platform/store/ManagedObject.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace ck {

class Risc;

// A reported claim as the back end's claims list gives it; linked to its risk by numbers only.
class Claim : public platform::ManagedObject,
              public CreateableEntity<Claim>,
              public FetchableEntity<Claim>,
              public DeletableEntity<Claim> {
public:
    static constexpr const char *className = "Claim";

    enum class Attributes {
        ClaimDate, ClaimRunningNumber, InsuranceNumber, IsActive, IsCompleted, ReportedDate, RiscNumber,
        ClaimDescription, ClaimNumber,
    };
    enum class JSONKeys {
        ClaimDate, ClaimRunningNumber, InsuranceNumber, IsActive, IsCompleted, ReportedDate, RiscNumber, ClaimDescription,
    };

    static SortDescriptor defaultSortDescriptor() { return {QStringLiteral("reportedDate"), true}; }

    QString insuranceNumber() const { return stringValue(QStringLiteral("insuranceNumber")); }
    QString claimRunningNumber() const { return stringValue(QStringLiteral("claimRunningNumber")); }
    QString riscNumber() const { return stringValue(QStringLiteral("riscNumber")); }
    std::optional<QDateTime> claimDate() const;
    std::optional<QDateTime> reportedDate() const;
    bool isActive() const { return value(QStringLiteral("isActive")).toBool(); }
    bool isCompleted() const { return value(QStringLiteral("isCompleted")).toBool(); }
    std::optional<QString> claimDescription() const;
    QString claimNumber() const { return stringValue(QStringLiteral("claimNumber")); }

    // "forsikringsnr" + "," + "lopenr", when both are strings.
    static std::optional<QString> claimNumber(const QJsonObject &json);
    // Deletes in the context the claims that the list no longer holds (all of them for an empty
    // list); they leave the store with the context's save, together with the rest of the import.
    static void removeObsoleteObjectsIn(const QJsonArray &json, const ContextPtr &context);
    // Inserts or updates by insurance number and running number; nothing when a number is missing.
    static std::shared_ptr<Claim> newOrUpdatedFrom(const QJsonObject &json, const ContextPtr &context);
    // The back end's whole claims list: removeObsoleteObjectsIn, then newOrUpdatedFrom for each
    // element in order.
    static void importList(const QJsonArray &json, const ContextPtr &context);
    // The active claims of the risk, earliest reported first.
    static std::vector<std::shared_ptr<Claim>> activeClaims(const std::shared_ptr<Risc> &risc, const ContextPtr &context);
    static std::vector<std::shared_ptr<Claim>> activeClaims(const std::shared_ptr<Risc> &risc);
};

template <>
struct RawValues<Claim::Attributes> {
    using A = Claim::Attributes;
    static constexpr std::array<std::pair<A, const char *>, 9> table{{
        {A::ClaimDate, "claimDate"}, {A::ClaimRunningNumber, "claimRunningNumber"},
        {A::InsuranceNumber, "insuranceNumber"}, {A::IsActive, "isActive"}, {A::IsCompleted, "isCompleted"},
        {A::ReportedDate, "reportedDate"}, {A::RiscNumber, "riscNumber"}, {A::ClaimDescription, "claimDescription"},
        {A::ClaimNumber, "claimNumber"},
    }};
};

template <>
struct RawValues<Claim::JSONKeys> {
    using K = Claim::JSONKeys;
    static constexpr std::array<std::pair<K, const char *>, 8> table{{
        {K::ClaimDate, "skadedato"}, {K::ClaimRunningNumber, "lopenr"}, {K::InsuranceNumber, "forsikringsnr"},
        {K::IsActive, "active"}, {K::IsCompleted, "avsluttet"}, {K::ReportedDate, "meldtdato"},
        {K::RiscNumber, "risikonr"}, {K::ClaimDescription, "skadebeskrivelse"},
    }};
};

} // namespace ck
