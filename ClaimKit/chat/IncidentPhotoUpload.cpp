/*
 * Uploads claim photos as form posts, either straight from the camera steps or by reading a saved
 * photo back first. Both ways meet in send, which picks one picture, chooses the route and builds
 * the form, then fetches a CSRF token and only afterwards builds and runs the request. The outcome
 * reaches the caller through a completion, which the archive functions fill with one that merely
 * logs failures. The photo source is a single registered function shared by the whole process, so
 * it has to be set before photos can be read back.
 */
#include "ClaimKit/chat/IncidentPhotoUpload.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/RiscReading.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/DemoMockData.h"
#include "ClaimKit/core/NetworkManager.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/SVKAPIRouter.h"

#include <platform/net/MultipartFormData.h>

#include <QBuffer>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>

namespace ck::IncidentPhotoUpload {

namespace {

// The static is built on first use, so a fetcher can be registered even while other globals are
// still being initialised.
ImageFetcher &registeredFetcher()
{
    static ImageFetcher fetcher;
    return fetcher;
}

// Gives none for a null image or a failed encoding, which lets the caller fall back to another
// photo.
std::optional<QByteArray> jpeg(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPEG", 10)) // quality 0.1
        return std::nullopt;
    return data;
}

// The heading is captured by value because the completion runs after the archive function has
// returned. A success passes silently.
UploadCompletion failureLog(const QString &heading)
{
    return [heading](const UploadResult &result) {
        if (!result.isSuccess())
            CK_LOG_ERROR(heading + result.error()->description());
    };
}

// The one result for uploads that stop before a request is made; the log line written beside it
// tells the cases apart.
UploadResult notSent()
{
    return UploadResult::failure(RequestError::invalidRequest());
}

// The route's path and its query (the damaged car's "processImage=false") apart: the request
// layer encodes a "?" in a path as part of it.
void setPathAndQuery(NetworkRequest &request, const QString &route)
{
    // Without a "?" the index is -1, and left(-1) returns the whole route. For
    // "a/b?processImage=false" it is 3: the path becomes "a/b" and the query is read from index 4.
    const qsizetype mark = route.indexOf(QLatin1Char('?'));
    request.path = route.left(mark);
    if (mark < 0)
        return;
    // The values are decoded here so that the request layer, which encodes what it is given, does
    // not encode them twice.
    for (const auto &[name, value] : QUrlQuery(route.mid(mark + 1)).queryItems(QUrl::FullyDecoded))
        request.queryParameters.append({name, value});
}

// The upload as the request layer runs it: POST with the host's authentication headers (the
// session adds the default ones), the form as the body, the upload session's limits.
NetworkRequest uploadRequest(const QString &route, const platform::MultipartFormData &form)
{
    NetworkRequest request;
    request.method = HTTPMethod::POST;
    request.baseURL = delegateBaseURL();
    setPathAndQuery(request, route);
    request.sessionMark = delegateSessionMark();
    request.headers = delegateAuthenticationHeaders();
    // Without a picture there is no file part, and the fields go as an ordinary URL-encoded form.
    if (form.hasFiles())
        request.body = RequestBody{form.body(), form.contentType()};
    else
        request.body = RequestBody{form.urlEncodedFields(), QStringLiteral("application/x-www-form-urlencoded")};
    request.acceptedStatus = NetworkRequest::AcceptedStatus::NoClientOrServerError;
    request.transfer = NetworkRequest::Transfer::Upload;
    return request;
}

void send(CameraCaller kind, const std::vector<QImage> &capturedImages, const std::optional<QString> &insuranseNumber,
          const std::optional<QString> &runningNumber, const std::optional<QMap<QString, QString>> &carDescription,
          UploadCompletion completion)
{
    platform::MultipartFormData form(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // One picture goes, in the field "image": the last one that encodes, the photo the customer
    // chose. Its file name keeps its place among the photos.
    std::optional<std::pair<QString, QByteArray>> file;
    // Counts down from the last photo. The index drops before the body runs, so three photos start
    // at 2; if that one fails to encode and the next succeeds, the file is "image-1.jpg". An empty
    // list skips the loop.
    for (std::size_t i = capturedImages.size(); i-- > 0 && !file;) {
        if (auto data = jpeg(capturedImages[i]))
            file.emplace(QStringLiteral("image-%1.jpg").arg(i), *data);
    }

    // The insurance routes need both numbers; with just one of them the upload takes the route
    // without insurance.
    const bool bothNumbers = insuranseNumber && runningNumber;
    QMap<QString, QString> fields;
    QString path;
    switch (kind) {
    case CameraCaller::OCCDamagedCar: {
        // This comes before the demo check, so a damaged-car upload without a description fails in
        // demo mode too.
        if (!carDescription) {
            CK_LOG_ERROR(QStringLiteral("No payload for the request"));
            completion(notSent());
            return;
        }
        fields = *carDescription;
        // The description is used twice: as the payload the route is made from and, further down,
        // as form fields.
        QJsonObject payload;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            payload.insert(it.key(), it.value());
        path = bothNumbers ? SVKAPIRouter::CreateOCCDamagedCar(*insuranseNumber, *runningNumber, payload).path()
                           : SVKAPIRouter::CreateOCCDamagedCarWithoutInsurance(payload).path();
        break;
    }
    case CameraCaller::OCCDamageReport:
        path = bothNumbers ? SVKAPIRouter::CreateOCCDamageReport(*insuranseNumber, *runningNumber, {}).path()
                           : SVKAPIRouter::CreateOCCDamageReportWithoutInsurance({}).path();
        break;
    // This kind ignores the numbers even when both are given.
    case CameraCaller::OCCDamageReportWithoutInsurance:
        path = SVKAPIRouter::CreateOCCDamageReportWithoutInsurance({}).path();
        break;
    }
    // For the damage report kinds the map is still empty, so their form has no text fields.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        form.appendField(it.key(), it.value());
    if (file)
        form.appendFile(QStringLiteral("image"), file->second, file->first, QStringLiteral("image/jpeg"));

    if (isDemoMode()) {
        // One demo answer serves every kind of upload.
        const auto demo = DemoMockData::jsonObject(QStringLiteral("OCCDamagedCar"));
        if (!demo) {
            CK_LOG_ERROR(QStringLiteral("Unable to read mock json"));
            completion(notSent());
            return;
        }
        // Demo data that is not an object still counts as a success, only without a body, as for a
        // real answer.
        completion(UploadResult::success(demo->isObject() ? std::optional<QJsonObject>(demo->toObject()) : std::nullopt));
        return;
    }

    // A fresh token first (a failed fetch sends nothing and logs nothing more); the request is built
    // after it, so that the host's headers carry the fresh token.
    NetworkManager::fetchCSRFToken([path, form, completion](const TokenResult &token) {
        if (!token.isSuccess()) {
            completion(UploadResult::failure(*token.error()));
            return;
        }
        // The host may have gone while the token came: without it there are no headers to send.
        if (!frameworkDelegate()) {
            CK_LOG_ERROR(QStringLiteral("No authenticated header for uploading to OCC"));
            completion(notSent());
            return;
        }
        RequestExecution::execute(uploadRequest(path, form), [completion](const DataResult &outcome) {
            if (!outcome.isSuccess()) {
                CK_LOG_DEBUG(QStringLiteral("Image upload failed"));
                completion(UploadResult::failure(*outcome.error()));
                return;
            }
            completion(UploadResult::success(replyObject(*outcome.value())));
        });
    });
}

} // namespace

std::optional<QJsonObject> replyObject(const QByteArray &body)
{
    // A parse error yields a null document, so the one isObject test covers broken JSON, an empty
    // body and an array alike.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

// Replaces the fetcher set before; an empty function turns reading off again.
void setImageFetcher(ImageFetcher fetcher)
{
    registeredFetcher() = std::move(fetcher);
}

void fetchImages(const QStringList &localIdentifiers, FetchCompletion completion)
{
    // The completion is dropped uncalled here, so no caller may depend on hearing back when no
    // fetcher is registered.
    if (!registeredFetcher()) {
        CK_LOG_DEBUG(QStringLiteral("No photo library to read images from"));
        return;
    }
    registeredFetcher()(localIdentifiers, std::move(completion));
}

// Gives none when the claim has no prepared risc, when it is not a car or when its description
// cannot be read; send then completes with a failure instead of posting.
std::optional<QMap<QString, QString>> createOCCDamagedCarRequestPayload(const IncidentReporter &claim)
{
    const auto risc = claim.preparedRisc();
    if (!risc || !riscreading::isCarRisc(*risc)) {
        CK_LOG_ERROR(QStringLiteral("Could not get current risc"));
        return std::nullopt;
    }
    const auto car = riscreading::carDescription(*risc);
    if (!car) {
        CK_LOG_ERROR(QStringLiteral("Could not get vehicle information"));
        return std::nullopt;
    }
    // The damaged area is optional: without one the position is sent as "-1", and the upload goes
    // ahead.
    const auto area = claim.occDamagedCarArea();
    return QMap<QString, QString>{{QStringLiteral("brand"), car->make},
                                  {QStringLiteral("model"), car->model},
                                  {QStringLiteral("licensePlate"), car->registrationNumber},
                                  {QStringLiteral("year"), car->firstRegisteredYear},
                                  {QStringLiteral("position"), area ? QString::number(area->id) : QStringLiteral("-1")}};
}

void uploadOCCImages(const IncidentReporter &claim, CameraCaller kind, const std::vector<QImage> &capturedImages,
                     const std::optional<QString> &insuranseNumber, const std::optional<QString> &runningNumber,
                     UploadCompletion completion)
{
    // Stays empty for the report kinds, which send does not check for. For a damaged car, none
    // makes send fail.
    std::optional<QMap<QString, QString>> carDescription;
    if (kind == CameraCaller::OCCDamagedCar)
        carDescription = createOCCDamagedCarRequestPayload(claim);
    send(kind, capturedImages, insuranseNumber, runningNumber, carDescription, std::move(completion));
}

void archiveDamagedCarImage(const IncidentReporter &claim, const QString &localIdentifier, const QString &insuranceNumber,
                            const CreatedIncidentResponse &response)
{
    // Copied out because the response is only borrowed and may be gone when the photo has been
    // read.
    const QString runningNumber = response.claimRunningNumber;
    const IncidentReporter *const described = &claim; // outlives the chat that archives its photos
    fetchImages({localIdentifier}, [insuranceNumber, runningNumber, described](bool success,
                                                                               std::optional<std::vector<QImage>> images) {
        if (!success || !images)
            return;
        // The car description is built inside this call, after the read, so changes made to the
        // claim in the meantime are included.
        uploadOCCImages(*described, CameraCaller::OCCDamagedCar, *images, insuranceNumber, runningNumber,
                        failureLog(QStringLiteral("Uploading of OCC Damage Car Image to EArkiv failed with response: ")));
    });
}

void archiveDamageReportImage(const QString &localIdentifier)
{
    fetchImages({localIdentifier}, [](bool success, std::optional<std::vector<QImage>> images) {
        if (!success || !images)
            return;
        // Calls send directly, as there is no claim to describe. Leaving out both numbers selects
        // the damage report route without insurance.
        send(CameraCaller::OCCDamageReport, *images, std::nullopt, std::nullopt, std::nullopt,
                        failureLog(QStringLiteral("Uploading of OCC Damage Report Image to EArkiv failed with response: ")));
    });
}

} // namespace ck::IncidentPhotoUpload
