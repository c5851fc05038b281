#pragma once

#include "ClaimKit/core/NetworkRequest.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

// The car chat's routes: PSV cases (workshop orders), the glass-workshop search and roadside
// assistance ordered through the insurer.
class CIChatNetworkRouter : public BackEndRouter {
public:
    enum class SubSystem { IPWeb, PSV };
    static QString rawValue(SubSystem subSystem);
    static std::optional<SubSystem> subSystemFromRawValue(const QString &raw);

    enum class Case {
        FetchGlassWorkshopsUsingZipCode,
        FetchGlassWorkshopsUsingGeolocation,
        CreatePSVCase,
        ConfirmPSVWorkshop,
        OrderRoadsideAssistance,
    };

    static CIChatNetworkRouter FetchGlassWorkshopsUsingZipCode(QString zipCode);
    static CIChatNetworkRouter FetchGlassWorkshopsUsingGeolocation(QString latitude, QString longitude);
    static CIChatNetworkRouter CreatePSVCase(QString insuranceNumber, QString runningNumber, QJsonObject payload);
    static CIChatNetworkRouter ConfirmPSVWorkshop(QString insuranceNumber, QString runningNumber, QString caseId,
                                                  QJsonObject payload);
    static CIChatNetworkRouter OrderRoadsideAssistance(QString insuranceNumber, QString runningNumber, QJsonObject payload);

    Case routeCase() const { return m_case; }

    HTTPMethod method() const override;
    QString path() const override;
    QJsonObject parameters() const override { return m_payload; }
    QueryParameters queryParameters() const override;

private:
    explicit CIChatNetworkRouter(Case routeCase) : m_case(routeCase) {}
    Case m_case;
    QString m_first;  // zip code, latitude or insurance number
    QString m_second; // longitude or running number
    QString m_caseId;
    QJsonObject m_payload;
};

// The travel chat's routes: emergency services, SMS confirmation, claim calculators and payouts.
class TIChatNetworkRouter : public BackEndRouter {
public:
    enum class SubSystem { SOS, ClaimCalculator, ClaimDetails };
    static QString rawValue(SubSystem subSystem);
    static std::optional<SubSystem> subSystemFromRawValue(const QString &raw);

    enum class Case {
        SearchProviders,
        ClaimCalculator,
        ClaimCalculatorCalculation,
        SaveCalculator,
        SendSMS,
        FetchClaimDetails,
        FetchProviderTypes,
    };

    static TIChatNetworkRouter SearchProviders(qint64 type, double latitude, double longitude);
    static TIChatNetworkRouter ClaimCalculator(QString insuranceNumber, QString riscNumber, QString runningNumber);
    static TIChatNetworkRouter ClaimCalculatorCalculation(QString insuranceNumber, QString riscNumber,
                                                          QString runningNumber, QJsonObject payload);
    static TIChatNetworkRouter SaveCalculator(QString insuranceNumber, QString riscNumber, QString runningNumber,
                                              QJsonObject payload);
    static TIChatNetworkRouter SendSMS(QString insuranceNumber, QString riscNumber, QString phoneNumber, QJsonObject payload);
    static TIChatNetworkRouter FetchClaimDetails(QString insuranceNumber, QString runningNumber);
    static TIChatNetworkRouter FetchProviderTypes();

    Case routeCase() const { return m_case; }

    HTTPMethod method() const override;
    QString path() const override;
    QJsonObject parameters() const override { return m_payload; }
    // The SMS route's path ends in the customer's phone number, which logs do not show.
    std::optional<QString> pathForLogs() const override;

private:
    explicit TIChatNetworkRouter(Case routeCase) : m_case(routeCase) {}
    QString pathWithLastSegment(const QString &last) const;

    Case m_case;
    qint64 m_type = 0;
    double m_latitude = 0;
    double m_longitude = 0;
    QString m_insuranceNumber;
    QString m_riscNumber;
    QString m_runningNumber;
    QString m_phoneNumber;
    QJsonObject m_payload;
};

// A coordinate as the routes, request bodies and order texts write it: %g of the C locale with 15
// significant digits, whatever the process's locale, and ".0" added when the text has no ".", "e"
// or "n" (60 gives "60.0", 59.9138 "59.9138").
QString coordinateText(double value);

// The roadside partner's create-case route, at the partner's own host; only "Accept" is sent.
class FalckAPIRouter : public Router {
public:
    enum class SubSystem { Case };
    static QString rawValue(SubSystem subSystem);
    static std::optional<SubSystem> subSystemFromRawValue(const QString &raw);

    // `caseBody` is the case body's JSON ({"createCaseRequest": {...}}).
    static FalckAPIRouter CreateCase(QJsonObject caseBody);

    HTTPMethod method() const override { return HTTPMethod::POST; }
    std::optional<QUrl> baseURL() const override;
    QString path() const override { return rawValue(SubSystem::Case) + QStringLiteral("create"); }
    QJsonObject parameters() const override { return m_body; }
    HTTPHeaders headers() const override;

private:
    explicit FalckAPIRouter(QJsonObject body) : m_body(std::move(body)) {}
    QJsonObject m_body;
};

} // namespace ck
