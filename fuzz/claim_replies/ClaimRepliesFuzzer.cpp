// Feeds arbitrary bytes to the framework's readers of back-end replies. The first byte picks the
// reader; the rest is the reply's body. None may end the program, and what they read keeps its
// promises: a workshop comes from each object whose required fields are all texts (an empty text is
// a text) and from no other, an emergency service has a position on the globe, a claim-details
// answer an amount or an error (or, refused, neither), called back once, never both, and a photo
// upload's answer is read as an object exactly when it is one.
#include "FuzzFatalError.h"

#include "ClaimKit/car/CIPSVWorkshopReading.h"
#include "ClaimKit/car/RoadsidePartnerRequest.h"
#include "ClaimKit/chat/CreatedIncidentResponse.h"
#include "ClaimKit/chat/IncidentPhotoUpload.h"
#include "ClaimKit/core/InsurerRequests.h"
#include "ClaimKit/travel/TIEmergencyService.h"
#include "ClaimKit/travel/TravelChatRequests.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "claim replies: %s\n", what);
        std::abort();
    }
}

void readWorkshops(const QJsonDocument &document)
{
    // A glass search answers with the list, a PSV case with an object that holds it.
    const QJsonObject psvCase = document.object();
    const QJsonArray list = document.isArray() ? document.array() : psvCase.value(QLatin1String("workshops")).toArray();
    qsizetype complete = 0;
    for (const auto &entry : list) {
        const QJsonObject object = entry.toObject();
        bool texts = true;
        for (const char *key : {"id", "name", "address", "zipCode", "city", "phone"})
            texts = texts && object.value(QLatin1String(key)).isString();
        complete += texts ? 1 : 0;
    }
    const auto read = ck::cipsvreading::workshops(list);
    require(qsizetype(read.size()) == complete, "a workshop kept without its texts, or one dropped that has them");
    for (const auto &workshop : read)
        require(workshop.latitude.has_value() == workshop.longitude.has_value(), "half a position");
    ck::cipsvreading::rentalInfo(psvCase.value(QLatin1String("rentalInfo")).toObject());
}

void readEmergencyServices(const QJsonDocument &document)
{
    for (const auto &service : ck::TIEmergencyService::listFromJSON(document.array())) {
        require(std::isfinite(service.latitude) && std::abs(service.latitude) <= 90, "a latitude off the globe");
        require(std::isfinite(service.longitude) && std::abs(service.longitude) <= 180, "a longitude off the globe");
    }
}

void readClaimDetails(const QJsonDocument &document)
{
    int calls = 0;
    const QDateTime today(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());
    ck::TravelChatRequests::readClaimDetails(
        document.object(), today, 0,
        [&calls](std::optional<qint64> amount, std::optional<QString>, const auto &error) {
            ++calls;
            require(!(amount && error), "claim details with both an amount and an error");
        });
    require(calls == 1, "the claim details' completion not called once");
}

void readPhotoUploadReply(const QByteArray &body, const QJsonDocument &document)
{
    const auto reply = ck::IncidentPhotoUpload::replyObject(body);
    require(reply.has_value() == document.isObject(), "a photo upload's answer read as an object when it is none, or not when it is");
    if (reply)
        require(*reply == document.object(), "a photo upload's answer read as another object");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QJsonDocument document = QJsonDocument::fromJson(body);
    runParser(false, [&] {
        switch (data[0] % 7) {
        case 0: return readWorkshops(document);
        case 1: return readEmergencyServices(document);
        case 2: ck::CreatedIncidentResponse::fromJson(document.object()); return;
        case 3: return readClaimDetails(document);
        case 4: ck::FalckCreateCaseRequestResponse::fromJSON(document.object()); return;
        case 5: ck::InsurerRequests::parseCSRFToken(body); return;
        default: return readPhotoUploadReply(body, document);
        }
    });
    return 0;
}
