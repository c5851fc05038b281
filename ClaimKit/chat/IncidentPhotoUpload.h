#pragma once

#include "ClaimKit/chat/CreatedIncidentResponse.h"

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

class IncidentReportType;

// The upload kinds of the one-click-claim camera steps.
enum class CameraCaller { OCCDamagedCar, OCCDamageReport, OCCDamageReportWithoutInsurance };

// Sends the one-click-claim photos to the claim archive after the incident was created. Best
// effort: every failure ends in a log line.
namespace IncidentPhotoUpload {

using UploadCompletion = std::function<void(bool success, std::optional<QJsonObject> reply)>;
using FetchCompletion = std::function<void(bool success, std::optional<std::vector<QImage>> images)>;
// Reads photos back from the photo library by local identifier, on the main thread: (true, the
// photos in the order asked), or (false, none) when one of them cannot be read.
using ImageFetcher = std::function<void(const QStringList &localIdentifiers, FetchCompletion completion)>;

// The photo library the archive steps read from (ClaimKit/capture links the device's library at
// start-up).
void setImageFetcher(ImageFetcher fetcher);
void fetchImages(const QStringList &localIdentifiers, FetchCompletion completion);

// The car description of a damaged-car photo: "brand", "model", "licensePlate", "year", "position".
std::optional<QMap<QString, QString>> createOCCDamagedCarRequestPayload();

// Multipart upload of the photos to the one-click-claim route of the kind; completes once.
void uploadOCCImages(CameraCaller kind, const std::vector<QImage> &capturedImages,
                     const std::optional<QString> &insuranseNumber, const std::optional<QString> &runningNumber,
                     UploadCompletion completion);

// The archive steps of a created incident: read the saved photo, upload it, log a failure.
void archiveDamagedCarImage(const QString &localIdentifier, const QString &insuranceNumber,
                            const CreatedIncidentResponse &response);
void archiveDamageReportImage(const QString &localIdentifier);

} // namespace IncidentPhotoUpload

} // namespace ck
