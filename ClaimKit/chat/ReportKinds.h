#pragma once

#include "ClaimKit/chat/IncidentReportType.h"
#include "ClaimKit/chat/TIGenericReport.h"

#include <QMap>
#include <QRectF>
#include <QVariant>

namespace ck {

// A workshop of the insurer's workshop service.
struct CIPSVWorkshop {
    QString id;
    QString name;
    QString address;
    QString zipCode;
    QString city;
    QString phoneNumber;
    double latitude = 0;
    double longitude = 0;
    double distance = 0;
    bool manuallyAssignedCoordinate = false;
};

// One damage zone of the car diagram.
struct CarDamageArea {
    int id = 0; // 1 to 7
    QRectF area;
    QString description() const;
};

// Car reports: their request adds the car's registration number as "regnr".
class CIIncidentReportType : public IncidentReportType {
public:
    using IncidentReportType::createIncidentRequestPayload;
    // Nothing when the report's risk is absent or no car risk.
    std::optional<CreateIncidentRequestPayload> createIncidentRequestPayload() override;

protected:
    using IncidentReportType::IncidentReportType;
};

// Car reports that order a workshop.
class CIPSVWorkshopOrderable {
public:
    virtual ~CIPSVWorkshopOrderable() = default;
    std::optional<CIPSVWorkshop> selectedWorkshop;
    bool rentalCarNeeded = false;
};

// Car reports that keep the damage zone chosen on the car diagram.
class CISelectDamageAreable {
public:
    virtual ~CISelectDamageAreable() = default;
    std::optional<CarDamageArea> damagedArea;
    void storeDamagedArea(const CarDamageArea &area) { damagedArea = area; }
};

// Reports that keep answers typed in the single-input screen.
class SingleInputable {
public:
    virtual ~SingleInputable() = default;
    QMap<QString, QVariant> singleInputStore;
};

class AR1000Report final : public CIIncidentReportType, public CIPSVWorkshopOrderable, public CISelectDamageAreable,
                           public SingleInputable {
public:
    explicit AR1000Report(QString productCode) : CIIncidentReportType(std::move(productCode)) {}
    QString typeName() const override { return QStringLiteral("AR1000Report"); }
};

class AR2000Report final : public CIIncidentReportType, public CIPSVWorkshopOrderable, public CISelectDamageAreable {
public:
    explicit AR2000Report(QString productCode) : CIIncidentReportType(std::move(productCode)) {}
    QString typeName() const override { return QStringLiteral("AR2000Report"); }
};

class AR9000Report final : public CIIncidentReportType, public CIPSVWorkshopOrderable {
public:
    explicit AR9000Report(QString productCode) : CIIncidentReportType(std::move(productCode)) {}
    QString typeName() const override { return QStringLiteral("AR9000Report"); }
};

class AR9100Report final : public CIIncidentReportType {
public:
    explicit AR9100Report(QString productCode) : CIIncidentReportType(std::move(productCode)) {}
    QString typeName() const override { return QStringLiteral("AR9100Report"); }
};

// The car report for a top-level code without a report of its own.
class CIGenericReport final : public IncidentReportType {
public:
    explicit CIGenericReport(QString productCode) : IncidentReportType(std::move(productCode)) {}
    std::optional<CreateIncidentRequestPayload> createIncidentRequestPayload() override
    {
        return IncidentReportType::createIncidentRequestPayload(QJsonObject());
    }
    QString typeName() const override { return QStringLiteral("CIGenericReport"); }
};

} // namespace ck
