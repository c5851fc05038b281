#pragma once

#include "ClaimKit/chat/CarDamageArea.h"
#include "ClaimKit/chat/IncidentReportType.h"
#include "ClaimKit/chat/SingleInputable.h"
#include "ClaimKit/model/RawValueEnum.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace ck {

// A position on the map, in degrees.
struct CICoordinate {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const CICoordinate &, const CICoordinate &) = default;
};

// A workshop of the insurer's workshop service (read by the car flow). Equal when the ids are.
struct CIPSVWorkshop {
    QString id;
    QString name;
    QString address;
    QString zipCode;
    QString city;
    QString phoneNumber;
    // Known for some workshops only: a workshop given by its texts alone has none of these.
    std::optional<double> latitude{};  // set together with longitude, or neither
    std::optional<double> longitude{};
    std::optional<double> distance{};  // kilometres, as the back end sent it
    std::optional<CICoordinate> manuallyAssignedCoordinate{};

    // Where the map shows the workshop: the manual coordinate, else its own, else none.
    std::optional<CICoordinate> coordinate() const;
    friend bool operator==(const CIPSVWorkshop &a, const CIPSVWorkshop &b) { return a.id == b.id; }
};

// One rental-car class on offer; the cost stays the text the back end sent.
struct CIPSVRentalClass {
    QString type;
    QString costPerDay;
};

// The rental-car terms of a workshop case.
struct CIPSVRentalInfo {
    bool carPlussCoverage = false;
    std::vector<CIPSVRentalClass> availableRentalClasses;
    // The first class of type "P" with car-plus cover, "B" without; none when no class has it.
    std::optional<CIPSVRentalClass> defaultRentalClass() const;
};

class AR9000Report;
class AR9100Report;
class CICrashAccountable;
class CIDamageReport;
class CIIncidentReportType;
class CIPSVWorkshopOrderable;
class CIRoadsideAssistanceOrderable;

// Every report of the car flow. Its parts, typed, for the car chat's steps and screens: each null
// when the report has no such part. IncidentReportType::carReport() finds it.
class CarReport : public IncidentReportType {
public:
    CarReport *carReport() override { return this; }

    // Reports whose request adds the car's registration number.
    virtual CIIncidentReportType *registeredCarReport() { return nullptr; }
    virtual CIPSVWorkshopOrderable *workshopOrderable() { return nullptr; }
    virtual CIRoadsideAssistanceOrderable *roadsideAssistanceOrderable() { return nullptr; }
    virtual CICrashAccountable *crashAccountable() { return nullptr; }
    virtual CIDamageReport *damageReport() { return nullptr; }
    // The glass claim's report, the roadside-assistance report.
    virtual AR9000Report *glassReport() { return nullptr; }
    virtual AR9100Report *roadsideReport() { return nullptr; }

protected:
    explicit CarReport(QString productCode) : IncidentReportType(std::move(productCode)) {}
};

// The car report of `report`; null when it is none (or null).
CarReport *carReportOf(IncidentReportType *report);

// Car reports: their request adds the car's registration number as "regnr".
class CIIncidentReportType : public CarReport {
public:
    using IncidentReportType::createIncidentRequestPayload;
    // Nothing when the report's risk is absent or no car risk.
    std::optional<CreateIncidentRequestPayload> createIncidentRequestPayload() override;
    CIIncidentReportType *registeredCarReport() override { return this; }

protected:
    using CarReport::CarReport;
};

// Car reports that order a workshop through the insurer's workshop service. The car flow holds
// the operations (ClaimKit/car/CIPSVWorkshopOrdering.h).
class CIPSVWorkshopOrderable {
public:
    virtual ~CIPSVWorkshopOrderable() = default;
    std::optional<std::vector<CIPSVWorkshop>> fetchedWorkshops;
    std::optional<CIPSVWorkshop> selectedWorkshop;
    std::optional<CIPSVRentalInfo> fetchedRentalInfo;
    bool rentalCarNeeded = false;
    bool carDrivable = false;
    std::optional<QString> psvCaseId;
    std::optional<bool> chooseWorkshop;
};

// Car reports that can order roadside assistance (ClaimKit/car/CIRoadsideAssistanceOrdering.h).
class CIRoadsideAssistanceOrderable {
public:
    virtual ~CIRoadsideAssistanceOrderable() = default;
};

// Car reports that keep the back end's message about the damage-report photo.
class CIDamageReport {
public:
    virtual ~CIDamageReport() = default;
    std::optional<QString> damageReportMessage;
    void registerDamageReportMessage(const QString &message) { damageReportMessage = message; }
};

// Who caused a collision.
enum class AccountableParty { Me, Unknown, Other };

template <>
struct RawValues<AccountableParty> {
    using A = AccountableParty;
    static constexpr std::array<std::pair<A, const char *>, 3> table{{
        {A::Me, "Me"}, {A::Unknown, "Unknown"}, {A::Other, "Other"},
    }};
};

// Collision reports: who is accountable and whether the parties agree.
class CICrashAccountable {
public:
    virtual ~CICrashAccountable() = default;
    AccountableParty accountable = AccountableParty::Unknown;
    bool agreeable = false;
    void registerAccountable(AccountableParty party) { accountable = party; }
    void registerAgreeable(bool status) { agreeable = status; }
};

class AR1000Report final : public CIIncidentReportType, public CIPSVWorkshopOrderable, public CIRoadsideAssistanceOrderable,
                           public CICrashAccountable, public SingleInputable, public CISelectDamageAreable,
                           public CIDamageReport {
public:
    explicit AR1000Report(QString productCode) : CIIncidentReportType(std::move(productCode)) {}
    QString typeName() const override { return QStringLiteral("AR1000Report"); }
    CIPSVWorkshopOrderable *workshopOrderable() override { return this; }
    CIRoadsideAssistanceOrderable *roadsideAssistanceOrderable() override { return this; }
    CICrashAccountable *crashAccountable() override { return this; }
    SingleInputable *singleInput() override { return this; }
    CISelectDamageAreable *damageAreaSelection() override { return this; }
    CIDamageReport *damageReport() override { return this; }
};

class AR2000Report final : public CIIncidentReportType, public CIPSVWorkshopOrderable, public CIRoadsideAssistanceOrderable,
                           public CISelectDamageAreable, public CIDamageReport {
public:
    explicit AR2000Report(QString productCode) : CIIncidentReportType(std::move(productCode)) {}
    QString typeName() const override { return QStringLiteral("AR2000Report"); }
    CIPSVWorkshopOrderable *workshopOrderable() override { return this; }
    CIRoadsideAssistanceOrderable *roadsideAssistanceOrderable() override { return this; }
    CISelectDamageAreable *damageAreaSelection() override { return this; }
    CIDamageReport *damageReport() override { return this; }
};

class AR9000Report final : public CIIncidentReportType, public CIPSVWorkshopOrderable {
public:
    // A glass claim starts with an empty (present) workshop list and a drivable car.
    explicit AR9000Report(QString productCode) : CIIncidentReportType(std::move(productCode))
    {
        fetchedWorkshops.emplace();
        carDrivable = true;
    }
    QString typeName() const override { return QStringLiteral("AR9000Report"); }
    CIPSVWorkshopOrderable *workshopOrderable() override { return this; }
    AR9000Report *glassReport() override { return this; }
};

class AR9100Report final : public CIIncidentReportType, public CIRoadsideAssistanceOrderable {
public:
    explicit AR9100Report(QString productCode) : CIIncidentReportType(std::move(productCode)) {}
    QString typeName() const override { return QStringLiteral("AR9100Report"); }
    CIRoadsideAssistanceOrderable *roadsideAssistanceOrderable() override { return this; }
    AR9100Report *roadsideReport() override { return this; }
};

// The car report for a top-level code without a report of its own.
class CIGenericReport final : public CarReport {
public:
    explicit CIGenericReport(QString productCode) : CarReport(std::move(productCode)) {}
    std::optional<CreateIncidentRequestPayload> createIncidentRequestPayload() override
    {
        return IncidentReportType::createIncidentRequestPayload(QJsonObject());
    }
    QString typeName() const override { return QStringLiteral("CIGenericReport"); }
};

} // namespace ck
