#pragma once

#include "ClaimKit/capture/CameraInputViewViewModelDelegate.h"
#include "ClaimKit/capture/OneClickPhotoFlow.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class QAbstractButton;
class QMessageBox;

namespace platform {
class BarButtonItem;
class ImageView;
}

namespace ck {

class CameraInputViewViewModel;
class CameraPreviewView;
class CaptureShapeView;
class IncidentReporter;
class SVKFFActivityIndicator;
class SVKFFPrimaryButton;

// What the two camera screens of the one-click claim share: the camera's live picture with the
// photo frame and the shutter, the review panel with the photo ("Ta nytt bilde", "Bruk dette
// bilde") and the activity indicator, the close control, and, where the machine has no camera, the
// choice of a picture file in place of the shutter. Their view model does the camera, upload and
// photo-library work; their OneClickPhotoFlow decides what follows each button and result, and
// the screen shows it. The two screens differ in the flow's step only. Main thread only.
class CameraInputViewController : public platform::ViewController,
                                  public ModalEventViewControllerType,
                                  public CameraInputViewViewModelDelegate,
                                  public OneClickPhotoFlow::Screen {
    Q_OBJECT

public:
    ~CameraInputViewController() override;

    ModalEventViewControllerTypeDelegate *delegate() const override { return m_delegate.get(); }
    void setDelegate(ModalEventViewControllerTypeDelegate *delegate) override { m_delegate = delegate; }
    void inject(const ChatEventPtr &event) override;

    // The screen's views, once its view has loaded.
    QAbstractButton *takePhotoButton() const;
    CameraPreviewView *previewView() const;
    QWidget *photoPreviewView() const;
    SVKFFPrimaryButton *rejectPhotoButton() const;
    SVKFFPrimaryButton *acceptPhotoButton() const;
    platform::ImageView *capturedPhotoView() const;
    SVKFFActivityIndicator *activityIndicator() const;
    QWidget *photoContentFrameView() const;
    // Offered in place of the shutter where no camera could be started.
    SVKFFPrimaryButton *chooseImageFileButton() const;
    platform::BarButtonItem *closeButtonItem() const;
    // The alert on screen, if any.
    QMessageBox *presentedAlert() const;

    CameraInputViewViewModel *cameraInputViewViewModel() const;
    OneClickPhotoFlow *flow() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The controls' actions.
    void takePhotoButtonTapped();
    void rejectPhotoButtonTapped();
    void acceptPhotoButtonTapped();
    void dismissButtonTapped();
    // Opens the file chooser; a chosen file goes to addImageFile().
    void chooseImageFileButtonTapped();
    // Takes the picture of the file as the photo; one that cannot be read is an alert.
    void addImageFile(const QString &path);

    // The view model's news.
    void capturedPhotoPreviewComplete() override;
    void capturedPhotoFailed(const QString &message) override;

    // The flow's requests.
    void showState(OneClickPhotoFlow::State state) override;
    void presentAlert(const CustomerQuestion &alert) override;
    void finish() override;

protected:
    CameraInputViewController(OneClickPhotoFlow::Step step, QString title, IncidentReporter &reporter, QObject *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildViews();
    void layoutViews();
    void cameraStarted(bool success);
    void showOnce(const CustomerQuestion &alert);

    OneClickPhotoFlow::Step m_step;
    QString m_screenTitle;
    IncidentReporter &m_reporter; // the claim under way, which the chat handed over
    platform::WeakTarget::Ref<ModalEventViewControllerTypeDelegate> m_delegate;
    ChatEventPtr m_event;
    CameraInputViewViewModel *m_viewModel = nullptr; // child, made in viewDidLoad()
    OneClickPhotoFlow *m_flow = nullptr;             // child, made in viewDidLoad()
    // Set by the close action: results that still arrive (an upload, a saving) are not acted on.
    bool m_closed = false;

    QPointer<CameraPreviewView> m_previewView;
    QPointer<CaptureShapeView> m_photoContentFrameView;
    QPointer<QAbstractButton> m_takePhotoButton;
    QPointer<CaptureShapeView> m_takePhotoImageView;
    QPointer<platform::Label> m_noCameraLabel;
    QPointer<SVKFFPrimaryButton> m_chooseImageFileButton;
    QPointer<QWidget> m_photoPreviewView;
    QPointer<platform::ImageView> m_capturedPhotoView;
    QPointer<SVKFFPrimaryButton> m_rejectPhotoButton;
    QPointer<SVKFFPrimaryButton> m_acceptPhotoButton;
    QPointer<SVKFFActivityIndicator> m_activityIndicator;
    QPointer<QMessageBox> m_alert;
};

} // namespace ck
