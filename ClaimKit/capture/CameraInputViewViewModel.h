#pragma once

#include "ClaimKit/capture/CameraInputHandlerError.h"
#include "ClaimKit/capture/CameraInputSettings.h"
#include "ClaimKit/capture/CapturedImage.h"
#include "ClaimKit/capture/CaptureShape.h"

#include "ClaimKit/chat/IncidentPhotoUpload.h"

#include "ClaimKit/core/PlatformError.h"

#include <platform/camera/CaptureSession.h>
#include <platform/dispatch/OperationQueue.h>
#include <platform/photos/PhotoError.h>

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVideoSink;

namespace platform {
class PhotoLibrary;
}

namespace ck {

class CameraInputViewViewModelDelegate;
class IncidentReporter;

// The camera screens' view model: the capture session on the back camera (or a picture file where
// there is none), the photos taken and not rejected, and what is done with them: the upload to the
// one-click-claim routes and the saving in the photo library. Lives on the main thread, where it
// calls its delegate and every completion; only the camera's start runs on its serial queue
// "sessionQueue". Results that arrive after it is gone are dropped.
class CameraInputViewViewModel : public QObject {
public:
    using StartCompletion = std::function<void(bool success, std::optional<CameraInputHandlerError> error)>;
    // Shows the preview of a photo just taken (the screen's image view).
    using ImageView = std::function<void(const CapturedImage &preview)>;
    using FileCompletion = std::function<void(std::optional<platform::PhotoError> error)>;
    using UploadCompletion = IncidentPhotoUpload::UploadCompletion;
    using SaveCompletion = std::function<void(bool success, std::optional<PlatformError> error)>;

    // One file part of an upload.
    struct ImageFile {
        QString fieldName;
        QString fileName;
        QByteArray data;
        QString mimeType;
    };

    explicit CameraInputViewViewModel(QObject *parent = nullptr);
    ~CameraInputViewViewModel() override;

    platform::OperationQueue &sessionQueue() { return *m_sessionQueue; }
    // The live picture, once the session has started.
    QVideoSink *previewLayer() const { return m_previewLayer; }
    void setPreviewLayer(QVideoSink *layer) { m_previewLayer = layer; }
    const std::optional<CameraInputSettings> &settings() const { return m_settings; }
    void setSettings(std::optional<CameraInputSettings> settings) { m_settings = std::move(settings); }
    // The screen, which owns this view model and so outlives it.
    CameraInputViewViewModelDelegate *delegate() const { return m_delegate; }
    void setDelegate(CameraInputViewViewModelDelegate *delegate) { m_delegate = delegate; }
    // The photos taken and not rejected, oldest first.
    const std::vector<CapturedImage> &capturedImages() const { return m_capturedImages; }
    // Where photos are saved: the device's photo library unless another is set.
    void setPhotoLibrary(std::shared_ptr<platform::PhotoLibrary> library) { m_photoLibrary = std::move(library); }

    // The camera side.
    void startSession(std::optional<CameraInputSettings> settings, StartCompletion completion);
    // A shutter pressed while a capture is under way takes nothing: the customer sees and judges one
    // photo at a time.
    void captureStillImage(ImageView imageView, double imageScale = 1.0);
    // Where there is no camera: the picture of a file the customer chose is taken as a photo. The
    // completion gets the reason the customer is shown when the file is no picture we can read.
    void addImageFromFile(const QString &path, ImageView imageView, FileCompletion completion);
    void rejectCurrentPhoto();
    void stopSession();
    static std::vector<CaptureShape> drawTakePhotoButton(QSizeF size);
    static std::vector<CaptureShape> drawPhotoContentFrame(QSizeF size);

    // The upload and saving side, for the claim under way: the upload goes to the claim's routes
    // (with its numbers once the back end has created it), the saved photos are recorded in it.
    // Whoever started the claim keeps it beyond the view model.
    void uploadImages(const IncidentReporter &claim, CameraCaller caller, UploadCompletion completion);
    std::optional<QMap<QString, QString>> createOCCDamagedCarRequestPayload(const IncidentReporter &claim) const;
    void saveImageToDevice(IncidentReporter &claim, CameraCaller caller, SaveCompletion completion);
    // The file parts of an upload: all in the one field "image", so at most one, the last photo
    // that encodes as JPEG.
    virtual std::vector<ImageFile> imageFiles() const;

private:
    void keepPhoto(const CapturedImage &stored, const CapturedImage &preview, const ImageView &imageView);
    // The end of a capture, on the main thread: the photo kept and shown, or the customer told why not.
    void captureEnded(std::optional<std::pair<CapturedImage, CapturedImage>> keptAndPreview, const QString &failure,
                      const ImageView &imageView);

    std::unique_ptr<platform::OperationQueue> m_sessionQueue;
    std::vector<CapturedImage> m_capturedImages;
    bool m_captureUnderWay = false;
    platform::CaptureSession *m_captureSession; // child
    QVideoSink *m_previewLayer = nullptr;       // the session's
    std::optional<CameraInputSettings> m_settings;
    CameraInputViewViewModelDelegate *m_delegate = nullptr;
    std::shared_ptr<platform::PhotoLibrary> m_photoLibrary;
};

} // namespace ck
