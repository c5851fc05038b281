#pragma once

#include "ClaimKit/core/InsurerRequests.h"
#include "ClaimKit/core/JSONReading.h"
#include "ClaimKit/core/RequestError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ck {

// The travel chat's requests: emergency services, SMS confirmation and payout details. Every one
// fetches a fresh CSRF token first; in demo mode they answer from demo data.
struct TravelChatRequests {
    using RecordsCompletion = std::function<void(const QJsonArray &elements, const std::optional<RequestError> &error)>;
    using SaveCompletion = InsurerRequests::SuccessCompletion;
    // The claim details' failure: the request's, or ModelJSONParsingError for an answer without
    // status or payouts.
    using DetailsCompletion = std::function<void(std::optional<qint64> amount, std::optional<QString> processingTime,
                                                 const std::optional<RequestError> &error)>;

    // What the SMS confirmation tells about the chosen emergency service.
    struct EmergencyServiceContact {
        QString name;
        std::optional<QString> address;
        QString country;
        QString city;
        std::optional<QString> postalCode;
        QStringList phoneNumbers;
    };

    // The list answers hand over the element objects; callers read them with their records' constructors.
    static void fetchEmergencyProviderTypes(RecordsCompletion completion);
    static void searchEmergencyProviders(qint64 typeId, double latitude, double longitude, RecordsCompletion completion);
    static void sendSMSConfirmation(const QString &insuranceNumber, const QString &riscNumber, const QString &phoneNumber,
                                    const EmergencyServiceContact &emergencyService, SaveCompletion completion);
    static void fetchClaimDetails(const QString &insuranceNumber, const QString &runningNumber, DetailsCompletion completion);

    // The SMS body: name, address, country, city, postalCode and the first phone number (null when absent).
    static QJsonObject smsConfirmationBody(const EmergencyServiceContact &service);

    // The claim-details answer: the sum of the payouts made today (same calendar date as `today`,
    // in the device's time zone), starting from `start`, and the processing time "1,6"; nothing,
    // as for payouts that cannot be read, when that sum does not fit 64 bits. The demo answer
    // starts from 960 and logs each payout's date.
    static void readClaimDetails(const QJsonObject &answer, const QDateTime &today, qint64 start,
                                 const DetailsCompletion &completion);
};

} // namespace ck
