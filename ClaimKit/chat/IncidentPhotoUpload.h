#pragma once

#include "ClaimKit/chat/CreatedIncidentResponse.h"

#include "ClaimKit/core/RequestError.h"
#include "ClaimKit/core/Result.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ck {

class IncidentReporter;

// The upload kinds of the one-click-claim camera steps.
enum class CameraCaller { OCCDamagedCar, OCCDamageReport, OCCDamageReportWithoutInsurance };

// Sends the one-click-claim photos through the request layer: from the camera steps, and to the
// claim archive after the incident was created (best effort there: every failure ends in a log
// line).
namespace IncidentPhotoUpload {

// Success: the answer's body when it is a JSON object, else none. Failure: why the photos were not
// taken: the request layer's error (the token fetch's, the transfer's, a refusing status), or
// InvalidRequest when nothing was sent (no photo, no car description, no demo answer).
using UploadResult = Result<std::optional<QJsonObject>, RequestError>;
using UploadCompletion = std::function<void(const UploadResult &result)>;
using FetchCompletion = std::function<void(bool success, std::optional<std::vector<QImage>> images)>;
// Reads photos back from the photo library by local identifier, on the main thread: (true, the
// photos in the order asked), or (false, none) when one of them cannot be read.
using ImageFetcher = std::function<void(const QStringList &localIdentifiers, FetchCompletion completion)>;

// The body of an upload's successful answer as the steps read it: a JSON object, or none (empty,
// no JSON, or JSON of another shape).
std::optional<QJsonObject> replyObject(const QByteArray &body);

// The photo library the archive steps read from (ClaimKit/capture links the device's library at
// start-up).
void setImageFetcher(ImageFetcher fetcher);
void fetchImages(const QStringList &localIdentifiers, FetchCompletion completion);

// The car description of a damaged-car photo of the claim: "brand", "model", "licensePlate", "year",
// "position".
std::optional<QMap<QString, QString>> createOCCDamagedCarRequestPayload(const IncidentReporter &claim);

// Multipart upload to the one-click-claim route of the kind, after a fresh CSRF token: one file part,
// the last of the photos that encodes as JPEG (the photo the customer chose); a damaged-car upload
// sends the claim's car description with it. Completes once, on the main
// queue (at once in demo mode and when nothing is sent).
void uploadOCCImages(const IncidentReporter &claim, CameraCaller kind, const std::vector<QImage> &capturedImages,
                     const std::optional<QString> &insuranseNumber, const std::optional<QString> &runningNumber,
                     UploadCompletion completion);

// The archive steps of a created incident: read the saved photo, upload it, log a failure. The
// damaged car is described as the claim has it once the photo is read; whoever started the claim
// keeps it beyond the archive steps.
void archiveDamagedCarImage(const IncidentReporter &claim, const QString &localIdentifier, const QString &insuranceNumber,
                            const CreatedIncidentResponse &response);
void archiveDamageReportImage(const QString &localIdentifier);

} // namespace IncidentPhotoUpload

} // namespace ck
