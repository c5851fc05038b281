#pragma once

#include "ClaimKit/core/InsurerRequests.h"
#include "ClaimKit/core/JSONReading.h"
#include "ClaimKit/core/RequestError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace ck {

// The car chat's requests: PSV cases, glass workshops, roadside assistance. The car flow's records
// are read by the readers it passes in.
struct CarChatRequests {
    // A PSV case as the back end answered it, its workshops and rental information still JSON.
    struct PSVCaseAnswer {
        std::optional<QString> caseId;
        std::optional<QJsonArray> workshops; // objects only
        std::optional<QJsonObject> rentalInfo;
        std::optional<bool> chooseWorkshop;
    };

    using PSVCaseCompletion = std::function<void(const PSVCaseAnswer &answer, const std::optional<RequestError> &error)>;
    using SuccessCompletion = InsurerRequests::SuccessCompletion;
    using WorkshopsCompletion = std::function<void(const QJsonArray &workshops, const std::optional<RequestError> &error)>;

    // CSRF first, then the case; a non-object answer gives no values and no error.
    static void createPSVCase(const QString &insuranceNumber, const QString &runningNumber, const QJsonObject &payload,
                              PSVCaseCompletion completion);
    // CSRF first; any successful answer counts, its body unread.
    static void confirmPSVWorkshopOrder(const QString &insuranceNumber, const QString &runningNumber, const QString &caseId,
                                        const QJsonObject &payload, SuccessCompletion completion);
    static void orderRoadsideAssistance(const QString &insuranceNumber, const QString &runningNumber,
                                        const QJsonObject &payload, SuccessCompletion completion);
    // No CSRF step; an answer that is not a list of objects fails with "Unexpected json format".
    static void fetchGlassWorkshops(const QString &zipCode, WorkshopsCompletion completion);
    static void fetchGlassWorkshops(const QString &latitude, const QString &longitude, WorkshopsCompletion completion);
    static void fetchGlassWorkshops(const NetworkRequest &request, WorkshopsCompletion completion);

    // In demo mode the workshop confirmation calls this answer, which stores the demo claim with
    // the report's incident date; it must call its completion once. Without one the confirmation
    // just succeeds.
    using DemoWorkshopConfirmation = std::function<void(SuccessCompletion completion)>;
    static void setDemoWorkshopConfirmation(DemoWorkshopConfirmation answer);

    // The records, read with the car flow's constructors.
    template <typename Workshop, typename RentalInfo>
    struct PSVCase {
        std::optional<QString> caseId;
        std::optional<QList<Workshop>> workshops;
        std::optional<RentalInfo> rentalInfo;
        std::optional<bool> chooseWorkshop;
    };

    template <typename Workshop, typename RentalInfo>
    static PSVCase<Workshop, RentalInfo> read(const PSVCaseAnswer &answer, const JSONReader<Workshop> &readWorkshop,
                                              const JSONReader<RentalInfo> &readRentalInfo)
    {
        PSVCase<Workshop, RentalInfo> result;
        result.caseId = answer.caseId;
        if (answer.workshops)
            result.workshops = readRecords(*answer.workshops, readWorkshop);
        if (answer.rentalInfo)
            result.rentalInfo = readRentalInfo(*answer.rentalInfo);
        result.chooseWorkshop = answer.chooseWorkshop;
        return result;
    }
};

} // namespace ck
