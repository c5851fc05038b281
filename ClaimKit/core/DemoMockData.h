#pragma once

#include "ClaimKit/core/RequestError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace ck {

// Demo answers read from the JSON files in the framework's bundle. Each call reads its file anew;
// the answers handed straight back complete before the call returns.
//
// The answers that are imported into the framework's database (customer, insurances, risks,
// claims, the workshop confirmation) are built on the data model with these resources.
class DemoMockData {
public:
    using ListCompletion = std::function<void(const QJsonArray &, bool, const std::optional<RequestError> &)>;
    using ObjectCompletion = std::function<void(const QJsonObject &, bool, const std::optional<RequestError> &)>;

    // The top-level object or array of demo resource `name` (type "json"), or none.
    static std::optional<QJsonValue> jsonObject(const QString &name);
    // The resource as the kind the framework ships it as; a missing or different one is fatal.
    static QJsonObject requiredObject(const QString &name);
    static QJsonArray requiredArrayOfObjects(const QString &name);

    static void mockFetchedIncidentPicker(bool vehicle, const ListCompletion &completion);
    static void mockFetchedProcessguide(const QString &processguideId, const ObjectCompletion &completion);
    // The created-incident answer for a risk: insurance number, running number "1", deductible "4000".
    static QJsonObject mockCreatedIncidentData(const QString &insuranceNumber);
    // The raw demo lists, each element logged; the callers read the records they hold.
    static QJsonArray mockFetchedGlassWorkshops();
    static QJsonArray mockFetchedEmergencyProviderTypes();
    // Type id 14: hospitals, 10: doctors, any other: none.
    static QJsonArray mockFetchedEmergencyProviders(qint64 typeId);
    // The calculators of a process guide ("<id>-CC"); empty when there are none.
    static QJsonArray mockClaimCalculator(const QString &processguideId);
    static QJsonObject mockCreatedPSVCase();
    static QJsonObject mockClaimPayoutResource();
    // The photo uploads' demo answers: (true, the answer), before the call returns.
    using UploadCompletion = std::function<void(bool, const QJsonObject &)>;
    static void mockOCCDamagedCar(const UploadCompletion &completion);
    static void mockOCCDamageReport(const UploadCompletion &completion);

    // Logs the heading line at Debug, then one line per element.
    static void logElements(const QString &heading, const QJsonArray &elements, const QString &function);
};

} // namespace ck
