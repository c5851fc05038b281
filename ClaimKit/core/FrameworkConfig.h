#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace ck {

// The framework's fixed values. Single values are made once, on first read, safely across
// threads; the product lists and the report-type table are built anew at every read.
struct FrameworkConfig {
    struct SolvarkinCustomerCenter {
        static const QUrl &callURL();
    };
    struct SolvarkinCustomerCenterOutOfNorway {
        static const QUrl &callURL();
    };
    struct SOSInternational {
        static const QUrl &callURL();
    };
    struct SolvarkinWebPageURLS {
        static const QUrl &carInsuranceWebPage();
    };
    struct Headers {
        static const QString &ACCEPT_KEY();
        static const QString &APPLICATION_JSON_VALUE();
        static const QString &CONTENT_TYPE_KEY();
        static const QString &APPLICATION_XML_VALUE();
        static const QString &REQUESTED_BY_KEY();
    };
    struct Notifications {
        static const QString &popToInsurancelistNotification();
        static const QString &updateToSelectedDamageAreaNotification();
    };
    // The roadside partner. Decided at the first read from the host delegate's environment; with
    // no delegate then, the base URL is absent and the reference and key are empty for good.
    struct FalckIntegration {
        static const std::optional<QUrl> &networkingBaseURL();
        static const QString &partnerReference();
        static const QString &partnerKey();
    };

    static QStringList deprecatedProductRiscNumbers();
    static QStringList vehicleProductRiscNumbers();
    static QStringList travelProductRiscNumbers();
    static QMap<QString, QStringList> incidentCodesByReportType();
};

} // namespace ck
