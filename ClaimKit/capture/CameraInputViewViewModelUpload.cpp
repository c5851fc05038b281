// The view model's upload and saving: what is done with the photos the customer accepted.
#include "ClaimKit/capture/CameraInputViewViewModel.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/RiscReading.h"

#include "ClaimKit/core/Logger.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/photos/PhotoLibrary.h>

#include <QBuffer>
#include <QPointer>

namespace ck {

namespace {

struct ClaimNumbers {
    std::optional<QString> insuranceNumber;
    std::optional<QString> runningNumber;
};

// Both numbers, once the incident exists at the back end; otherwise neither.
ClaimNumbers claimNumbers(const IncidentReporter &claim)
{
    const auto &report = claim.currentReport();
    if (!report || !report->risc || !report->createdIncidentResponse)
        return {};
    return {riscreading::insuranceNumber(*report->risc), report->createdIncidentResponse->claimRunningNumber};
}

PlatformError platformError(const platform::PhotoError &error)
{
    return PlatformError{QStringLiteral("PhotoLibrary"), long(error.kind), error.localizedDescription()};
}

} // namespace

std::vector<CameraInputViewViewModel::ImageFile> CameraInputViewViewModel::imageFiles() const
{
    // Every part goes in the one field "image", so a later photo replaces an earlier one: the
    // last photo that encodes, named by its place among the photos.
    for (std::size_t i = m_capturedImages.size(); i-- > 0;) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        const QImage image = m_capturedImages[i].orientedImage();
        if (image.isNull() || !image.save(&buffer, "JPEG", 10)) // quality 0.1
            continue;
        return {{QStringLiteral("image"), QStringLiteral("image-%1.jpg").arg(i), data, QStringLiteral("image/jpeg")}};
    }
    return {};
}

std::optional<QMap<QString, QString>> CameraInputViewViewModel::createOCCDamagedCarRequestPayload(const IncidentReporter &claim) const
{
    return IncidentPhotoUpload::createOCCDamagedCarRequestPayload(claim);
}

void CameraInputViewViewModel::uploadImages(const IncidentReporter &claim, CameraCaller caller, UploadCompletion completion)
{
    const ClaimNumbers numbers = claimNumbers(claim);
    if (m_capturedImages.empty()) {
        CK_LOG_ERROR(QStringLiteral("No images to upload"));
        completion(IncidentPhotoUpload::UploadResult::failure(RequestError::invalidRequest()));
        return;
    }
    // The photo chosen goes, as the one file part; a request without any picture is not sent.
    if (imageFiles().empty()) {
        CK_LOG_ERROR(QStringLiteral("No image could be encoded for the upload"));
        completion(IncidentPhotoUpload::UploadResult::failure(RequestError::invalidRequest()));
        return;
    }
    std::vector<QImage> images;
    for (const CapturedImage &photo : m_capturedImages)
        images.push_back(photo.orientedImage());
    QPointer<CameraInputViewViewModel> guard(this);
    IncidentPhotoUpload::uploadOCCImages(claim, caller, images, numbers.insuranceNumber, numbers.runningNumber,
                                         [guard, completion](const IncidentPhotoUpload::UploadResult &result) {
                                             if (guard) // a screen closed meanwhile hears nothing
                                                 completion(result);
                                         });
}

void CameraInputViewViewModel::saveImageToDevice(IncidentReporter &claim, CameraCaller caller, SaveCompletion completion)
{
    const auto library = m_photoLibrary;
    if (!library || library->authorizationStatus() == platform::PhotoLibrary::AuthorizationStatus::Denied) {
        completion(false, std::nullopt);
        return;
    }
    if (m_capturedImages.empty()) {
        CK_LOG_ERROR(QStringLiteral("No images to save"));
        completion(false, std::nullopt);
        return;
    }
    std::vector<QImage> images;
    for (const CapturedImage &photo : m_capturedImages)
        images.push_back(photo.orientedImage());

    // The disk is written off the main thread. Success is told once every photo is in the
    // library, and only then; a photo that fails takes back those saved before it, so the
    // library and the reporter never hold part of a save.
    QPointer<CameraInputViewViewModel> guard(this);
    IncidentReporter *const recorder = &claim; // read on the main thread only
    platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [library, images, caller, guard, recorder, completion] {
        QStringList saved;
        std::optional<platform::PhotoError> failure;
        for (const QImage &image : images) {
            platform::PhotoError error;
            const auto identifier = library->saveImage(image, &error);
            if (!identifier) {
                failure = error;
                break;
            }
            saved << *identifier;
        }
        if (failure) {
            for (const QString &identifier : saved)
                library->remove(identifier);
        }
        platform::MainQueue::async(guard, [saved, failure, caller, recorder, completion] {
            if (failure) {
                CK_LOG_DEBUG(QStringLiteral("Image saving failed"));
                completion(false, platformError(*failure));
                return;
            }
            for (const QString &identifier : saved) {
                CK_LOG_DEBUG(QStringLiteral("Asset placeholder: ") + identifier);
                if (caller == CameraCaller::OCCDamagedCar)
                    recorder->registerOccDamagedCarImage(identifier);
                else
                    recorder->registerOccDamageReportImage(identifier);
            }
            completion(true, std::nullopt);
        });
    });
}

} // namespace ck
