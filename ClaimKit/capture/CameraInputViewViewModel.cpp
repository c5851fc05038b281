/*
 * Runs the camera screen's session and collects the photos taken or chosen. Starting the session
 * wires camera, preview and output in turn and leaves the slow start to a queue. A shutter press
 * or a chosen file is decoded off the main thread, and the outcome is posted back there, where
 * both ways meet in keepPhoto. The photo list and the capture flag are thus changed after such
 * work only on the main thread. The tasks hold guarded pointers, since the view model may be gone
 * before they finish.
 */
#include "ClaimKit/capture/CameraInputViewViewModel.h"

#include "ClaimKit/capture/CameraInputViewViewModelDelegate.h"

#include "ClaimKit/core/Logger.h"

#include <platform/camera/CaptureDeviceProvider.h>
#include <platform/camera/ImageFileSource.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/photos/ImageDecoder.h>
#include <platform/photos/PhotoLibrary.h>

#include <QPointer>
#include <QVideoSink>

namespace ck {

namespace {

using platform::CameraError;

// What the customer is told when the shutter gave no photo.
QString customerText(const std::optional<CameraError> &error)
{
    // Only a lost camera gets its own text, since trying again would not help there. Any other
    // error, or none, gives the general one.
    if (error && error->kind == CameraError::Kind::DeviceGone)
        return QStringLiteral("Kameraet er ikke lenger tilgjengelig. Bildet ble ikke tatt.");
    return QStringLiteral("Bildet kunne ikke tas. Prøv igjen.");
}

// Tells the delegate on the main thread that no photo came, unless the view model is gone.
void reportFailure(const QPointer<CameraInputViewViewModel> &guard, const QString &message)
{
    // The task uses guard without a null test and relies on the first argument to keep it from
    // running once the view model is gone.
    platform::MainQueue::async(guard, [guard, message] {
        if (guard->delegate())
            guard->delegate()->capturedPhotoFailed(message);
    });
}

} // namespace

CameraInputViewViewModel::CameraInputViewViewModel(QObject *parent)
    : QObject(parent)
    , m_sessionQueue(std::make_unique<platform::OperationQueue>(QStringLiteral("sessionQueue")))
    , m_captureSession(new platform::CaptureSession(this))
    , m_photoLibrary(platform::PhotoLibrary::shared())
{
    // One operation at a time, so queued starts run one after another and never overlap on the
    // same session.
    m_sessionQueue->setMaxConcurrentOperationCount(1);
}

// The queue goes first (it waits for a start that runs), then the session with the children.
CameraInputViewViewModel::~CameraInputViewViewModel() = default;

// The steps depend on each other: the camera must be found before it can be added as input, and
// the start is queued only when preview and output are in place. The first failure ends the
// set-up, and completion is called exactly once, before this method returns.
void CameraInputViewViewModel::startSession(std::optional<CameraInputSettings> settings, StartCompletion completion)
{
    m_settings = settings.value_or(CameraInputSettings{});
    m_captureSession->setSessionPreset(m_settings->captureSessionPreset);
    // Captures by reference, which holds because it is only called while startSession runs.
    auto fail = [&](const CameraInputHandlerError &error) {
        CK_LOG_ERROR(error.description());
        completion(false, error);
    };

    const auto camera = platform::CaptureDeviceProvider::defaultDevice(m_settings->captureDevicePosition);
    if (!camera)
        return fail({CameraInputHandlerError::Case::CameraInitializationError,
                     platform::captureDevicePositionName(m_settings->captureDevicePosition)});
    platform::CameraError inputError;
    if (!m_captureSession->addInput(*camera, &inputError))
        return fail({CameraInputHandlerError::Case::CreateCameraInputError, camera->description(), inputError.message});

    m_previewLayer = m_captureSession->previewSink();
    if (!m_previewLayer) {
        CK_LOG_DEBUG(QStringLiteral("No AVCaptureVideoPreviewLayer to work with"));
        return fail({CameraInputHandlerError::Case::CreatePreviewLayerError, m_captureSession->description()});
    }
    if (!m_captureSession->addStillImageOutput(m_settings->outputSettings)) {
        CK_LOG_DEBUG(QStringLiteral("No AVCaptureStillImageoutput to work with"));
        return fail({CameraInputHandlerError::Case::AddOutputError, m_captureSession->description()});
    }

    // Starting a camera may take a while: the session's own queue does it, and the screen goes on.
    platform::CaptureSession *session = m_captureSession;
    // The operation holds a bare pointer and so depends on the queue being destroyed before the
    // session.
    m_sessionQueue->addOperation([session] { session->startRunning(); });
    // True means that the set-up succeeded and the start is queued; the camera may not be running
    // yet.
    completion(true, std::nullopt);
}

void CameraInputViewViewModel::captureStillImage(ImageView imageView, double imageScale)
{
    (void)imageScale; // every picture is kept at its own size
    // Only one capture may be pending. A second press is dropped without telling the delegate, as
    // the first one will still report.
    if (m_captureUnderWay) {
        CK_LOG_DEBUG(QStringLiteral("A still image capture is under way; the shutter is ignored"));
        return;
    }
    // Read at the moment of the press, because the device may have been turned by the time the
    // picture arrives.
    const auto stored = imageOrientation(m_captureSession->deviceOrientation());
    if (!m_captureSession->hasVideoConnection()) {
        CK_LOG_ERROR(QStringLiteral("Video connection failed for still image capture"));
        // Posted rather than called directly, so the delegate hears of this failure after the
        // method has returned, as with the later ones.
        reportFailure(this, customerText(std::nullopt));
        return;
    }
    // Set only after the early returns, which would otherwise have to clear it. From here on,
    // captureEnded does so.
    m_captureUnderWay = true;
    QPointer<CameraInputViewViewModel> guard(this);
    // The camera answers on a thread of its own; the picture is checked and decoded there, and
    // kept on the main thread.
    m_captureSession->captureStillImage([guard, stored, imageView](std::optional<QByteArray> jpeg,
                                                                  std::optional<CameraError> error) {
        using Photo = std::optional<std::pair<CapturedImage, CapturedImage>>;
        // Every way out of this callback must go through end: it leads to captureEnded, and a
        // return without it would leave the flag set and later presses ignored.
        auto end = [&guard, &imageView](const Photo &photo, const QString &failure) {
            platform::MainQueue::async(guard, [guard, photo, failure, imageView] { guard->captureEnded(photo, failure, imageView); });
        };
        // An empty byte array counts as a failure too, even when no error came with it.
        if (error || !jpeg || jpeg->isEmpty()) {
            CK_LOG_ERROR(QStringLiteral("No valid sample buffer or error: ")
                         + (error ? error->localizedDescription() : QStringLiteral("nil")));
            return end(std::nullopt, customerText(error));
        }
        const auto bitmap = platform::ImageDecoder::decode(*jpeg);
        if (!bitmap) {
            CK_LOG_ERROR(QStringLiteral("Unable to convert data to image"));
            return end(std::nullopt, customerText(std::nullopt));
        }
        // The same bitmap is used twice and only the orientation differs: the preview is always
        // marked Right, the kept picture follows the device as it was held, or Up when that gave
        // no orientation.
        const CapturedImage preview{*bitmap, ImageOrientation::Right};
        const CapturedImage kept{*bitmap, stored.value_or(ImageOrientation::Up)};
        // The kept picture comes first and the preview second. Both have the same type, so a swap
        // would compile and store the wrong one.
        end(std::make_pair(kept, preview), QString());
    });
}

void CameraInputViewViewModel::captureEnded(std::optional<std::pair<CapturedImage, CapturedImage>> keptAndPreview,
                                            const QString &failure, const ImageView &imageView)
{
    // Cleared before anyone is told, so a delegate that starts a new capture from its callback is
    // not ignored.
    m_captureUnderWay = false;
    if (keptAndPreview)
        keepPhoto(keptAndPreview->first, keptAndPreview->second, imageView);
    else if (m_delegate)
        m_delegate->capturedPhotoFailed(failure);
}

void CameraInputViewViewModel::addImageFromFile(const QString &path, ImageView imageView, FileCompletion completion)
{
    QPointer<CameraInputViewViewModel> guard(this);
    // Reading and decoding a file can take long, so it happens on a background queue; only the
    // result returns to the main thread.
    platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [guard, path, imageView, completion] {
        platform::PhotoError error;
        const auto picture = platform::ImageFileSource::picture(path, &error);
        // The completion is called inside this guarded task, so like the rest of it, it depends on
        // the view model still being there.
        platform::MainQueue::async(guard, [guard, picture, error, imageView, completion] {
            if (!picture) {
                CK_LOG_ERROR(QStringLiteral("Unable to read the chosen image: ") + error.localizedDescription());
                completion(error);
                return;
            }
            // A file's picture is upright already.
            const CapturedImage photo{*picture, ImageOrientation::Up};
            // One picture serves as both stored and preview image, since there is no device
            // orientation to tell them apart.
            guard->keepPhoto(photo, photo, imageView);
            completion(std::nullopt);
        });
    });
}

// The order matters: the photo is in the list before the preview and the delegate hear of it, so a
// rejectCurrentPhoto called from either removes this photo and not the one before.
void CameraInputViewViewModel::keepPhoto(const CapturedImage &stored, const CapturedImage &preview, const ImageView &imageView)
{
    m_capturedImages.push_back(stored);
    if (imageView)
        imageView(preview);
    if (m_delegate)
        m_delegate->capturedPhotoPreviewComplete();
}

void CameraInputViewViewModel::rejectCurrentPhoto()
{
    // Takes away the newest photo only. The test is needed because pop_back on an empty vector is
    // undefined.
    if (!m_capturedImages.empty())
        m_capturedImages.pop_back();
}

void CameraInputViewViewModel::stopSession()
{
    m_captureSession->stopRunning();
}

// Both circles take their radius from the width; the height only places the centre.
std::vector<CaptureShape> CameraInputViewViewModel::drawTakePhotoButton(QSizeF size)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    auto circle = [&](qreal radius) {
        QPainterPath path;
        path.addEllipse(centre, radius, radius);
        return path;
    };
    CaptureShape ring{circle(size.width() / 2), Qt::transparent, Qt::white, 6.0};
    // Half of the ring's 6-wide line lies inside its radius, hence the 3, and 2 more leave a gap.
    // At width 80 the ring's radius is 40, its inner edge 37 and the disc's radius 35.
    CaptureShape disc{circle(size.width() / 2 - 3 - 2), Qt::white, Qt::transparent, std::nullopt};
    return {ring, disc};
}

std::vector<CaptureShape> CameraInputViewViewModel::drawPhotoContentFrame(QSizeF size)
{
    QPainterPath outline;
    // The path runs exactly along the given size's edges, without an inset for the line's width.
    outline.addRect(QRectF(QPointF(0, 0), size));
    return {CaptureShape{outline, Qt::transparent, QColor(0xfd, 0xd2, 0x74), 1.0}};
}

} // namespace ck
