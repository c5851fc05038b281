/*
 * Describes one request to the claims API as an immutable-looking value: a Case plus the arguments
 * that belong to it. The constructor is private, so a route is first made by the factory named
 * after its Case, which keeps the Case and its fields in step. The overrides of BackEndRouter are
 * the way the request's method, path, parameters and headers are read back, and none of them
 * changes the route.
 */
#pragma once

#include "ClaimKit/core/NetworkRequest.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

// The insurer's claims API under "ip-web/". Every value from the customer or the back end goes
// into the path as one percent-encoded segment.
class SVKAPIRouter : public BackEndRouter {
public:
    // The scoped root of the paths; its text is the prefix that path() puts before every route.
    enum class SubSystem { IPWeb };
    static QString rawValue(SubSystem subSystem);
    static std::optional<SubSystem> subSystemFromRawValue(const QString &raw);

    // Selects the branch taken in method(), path() and headers(). An entry added here falls back
    // to GET and JSON headers but has no path until path() handles it.
    enum class Case {
        FetchRisc,
        FetchIncidentPicker,
        FetchProcessguide,
        CreateIncident,
        CreateIncidentWithoutProcessguide,
        ArchiveIncident,
        CreateOCCDamagedCar,
        CreateOCCDamagedCarWithoutInsurance,
        CreateOCCDamageReport,
        CreateOCCDamageReportWithoutInsurance,
        GetCSRFToken,
        FetchCustomer,
        FetchInsurances,
        FetchClaims,
        FetchDynamicText,
    };

    static SVKAPIRouter FetchRisc(QString insuranceNumber, QString riscNumber);
    static SVKAPIRouter FetchIncidentPicker(QString insuranceNumber, QString riscNumber, QDateTime incidentDate);
    static SVKAPIRouter FetchProcessguide(QString insuranceNumber, QString riscNumber, QString productCode,
                                          QString processguideId);
    static SVKAPIRouter CreateIncident(QString insuranceNumber, QString riscNumber, QString productCode,
                                       QString proccessguideId, QJsonObject parameters);
    static SVKAPIRouter CreateIncidentWithoutProcessguide(QString insuranceNumber, QString riscNumber,
                                                          QString productCode, QJsonObject parameters);
    static SVKAPIRouter ArchiveIncident(QString insuranceNumber, QString runningNumber, QJsonObject payload);
    static SVKAPIRouter CreateOCCDamagedCar(QString insuranceNumber, QString runningNumber, QJsonObject payload);
    static SVKAPIRouter CreateOCCDamagedCarWithoutInsurance(QJsonObject payload);
    // The payload of the two claim-form factories is accepted but not stored, so parameters() is
    // empty for them.
    static SVKAPIRouter CreateOCCDamageReport(QString insuranceNumber, QString runningNumber, QJsonObject payload);
    static SVKAPIRouter CreateOCCDamageReportWithoutInsurance(QJsonObject payload);
    static SVKAPIRouter GetCSRFToken();
    static SVKAPIRouter FetchCustomer();
    static SVKAPIRouter FetchInsurances();
    static SVKAPIRouter FetchClaims();
    static SVKAPIRouter FetchDynamicText();

    Case routeCase() const { return m_case; }

    HTTPMethod method() const override;
    QString path() const override;
    QJsonObject parameters() const override;
    HTTPHeaders headers() const override;

private:
    explicit SVKAPIRouter(Case routeCase) : m_case(routeCase) {}

    // Fields that the chosen factory does not set keep their default, an empty string, null date
    // or empty object.
    Case m_case;
    QString m_insuranceNumber;
    QString m_riscNumber;
    // Used by the routes for archiving and for one-click claims on a known insurance.
    QString m_runningNumber;
    QString m_productCode;
    QString m_processguideId;
    // Set only for FetchIncidentPicker.
    QDateTime m_incidentDate;
    // What the factories receive as parameters or payload; empty for the GET routes.
    QJsonObject m_parameters;
};

} // namespace ck
