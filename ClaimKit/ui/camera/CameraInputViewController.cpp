/*
 * Runs one photo step as a screen: live picture, capture or file choice, review, then the return
 * to the chat. viewDidLoad() builds the views, the view model and the flow, and starts the camera
 * last. Taps go to the view model or the flow; the view model reports a captured photo through its
 * delegate calls, and the flow answers with showState(), presentAlert() or finish(). Both ways out
 * set m_closed, after which alerts and finish() do nothing. Callbacks handed to the view model
 * hold QPointers, since they may run after the screen has gone.
 */
#include "ClaimKit/ui/camera/CameraInputViewController.h"

#include "ClaimKit/capture/CameraInputViewViewModel.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/camera/CameraPreviewView.h"
#include "ClaimKit/ui/camera/CaptureShapeView.h"
#include "ClaimKit/ui/kit/CaptureMetrics.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/camera/ImageFileSource.h"
#include "platform/ui/Alert.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace ck {

namespace {

const QString kNoCamera = QStringLiteral("Fant ikke noe kamera. Velg et bilde fra maskinen i stedet.");

QRect rounded(const QRectF &rect)
{
    return rect.toAlignedRect();
}

} // namespace

// Only stores its arguments; views, view model and flow wait for viewDidLoad(). The reporter is
// kept by reference, so it must outlive the screen.
CameraInputViewController::CameraInputViewController(OneClickPhotoFlow::Step step, QString title,
                                                     IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_step(step), m_screenTitle(std::move(title)), m_reporter(reporter)
{
}

CameraInputViewController::~CameraInputViewController() = default;

void CameraInputViewController::inject(const ChatEventPtr &event)
{
    // finish() hands this clone to the delegate, not the object passed in. A null event stays null
    // and is handed on as null.
    m_event = event ? event->clone() : nullptr;
}

platform::BarButtonItem *CameraInputViewController::closeButtonItem() const
{
    // The item is the one viewDidLoad() installs; the cast is there because this getter is const
    // while navigationItem() is called on a non-const object.
    return const_cast<CameraInputViewController *>(this)->navigationItem()->leftBarButtonItem();
}

void CameraInputViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    setTitle(m_screenTitle);
    navigationItem()->setLeftBarButtonItem(
        new platform::BarButtonItem(platform::BarButtonItem::SystemItem::Close, [this] { dismissButtonTapped(); }));
    // The views must exist before the lines below set texts on them and before any result can
    // reach showState() or cameraStarted().
    buildViews();
    m_rejectPhotoButton->setText(QStringLiteral("Ta nytt bilde"));
    m_acceptPhotoButton->setText(QStringLiteral("Bruk dette bilde"));
    m_photoPreviewView->hide();

    // The order matters: the flow takes the view model by reference, and the delegate calls use
    // m_flow without a null check, so both objects are in place before the session starts. Both
    // are children of this controller and are deleted with it.
    m_viewModel = new CameraInputViewViewModel(this);
    m_viewModel->setDelegate(this);
    // The claim the chat started, which the photos and the back end's answers belong to.
    m_flow = new OneClickPhotoFlow(m_step, m_reporter, *m_viewModel, *this, this);
    // The back camera, 1280 x 720, JPEG: the settings' defaults.
    QPointer<CameraInputViewController> self(this);
    m_viewModel->startSession(CameraInputSettings{}, [self](bool success, std::optional<CameraInputHandlerError>) {
        if (self)
            self->cameraStarted(success);
    });
}

// Creates the widgets in stacking order: a later sibling lies over an earlier one, so the review
// panel, made last, covers the picture, the shutter and the file choice.
void CameraInputViewController::buildViews()
{
    QWidget *root = view();
    root->setObjectName(QStringLiteral("cameraInputView"));
    setBackgroundColor(root, SVKFFColor::black());
    // eventFilter() sees the root's resizes through this and places the views by hand; the root
    // has no layout of its own.
    root->installEventFilter(this);

    m_previewView = new CameraPreviewView(root);
    m_previewView->setObjectName(QStringLiteral("previewView"));
    m_photoContentFrameView = new CaptureShapeView(&CameraInputViewViewModel::drawPhotoContentFrame,
                                                   kit::CameraScreen::photoFrameBleed, root);
    m_photoContentFrameView->setObjectName(QStringLiteral("photoContentFrameView"));

    auto *shutter = new platform::Button(root);
    shutter->setObjectName(QStringLiteral("takePhotoButton"));
    shutter->setAccessibleName(QStringLiteral("Ta bilde"));
    shutter->setFocusPolicy(Qt::NoFocus);
    m_takePhotoButton = shutter;
    // Beside the button, not in it: the ring reaches past the button's edge.
    m_takePhotoImageView = new CaptureShapeView(&CameraInputViewViewModel::drawTakePhotoButton,
                                                kit::CameraScreen::shutterBleed, root);
    // The ring lies over the shutter, but CaptureShapeView lets mouse events through, so clicks
    // still reach the button.
    m_takePhotoImageView->setObjectName(QStringLiteral("takePhotoImageView"));
    connect(shutter, &QAbstractButton::clicked, this, [this] { takePhotoButtonTapped(); });

    m_noCameraLabel = new platform::Label(kNoCamera, root);
    m_noCameraLabel->setObjectName(QStringLiteral("noCameraLabel"));
    m_noCameraLabel->setNumberOfLines(0);
    m_noCameraLabel->setTextAlignment(Qt::AlignCenter);
    m_noCameraLabel->setFont(SVKFFFont::Regular.font(kit::CameraScreen::noCameraTextSize));
    m_noCameraLabel->setTextColor(SVKFFColor::white());
    // The label and the file button stay hidden unless cameraStarted() finds no usable camera.
    m_noCameraLabel->hide();
    m_chooseImageFileButton = new SVKFFPrimaryButton(QStringLiteral("Velg bilde"), root);
    m_chooseImageFileButton->setObjectName(QStringLiteral("chooseImageFileButton"));
    connect(m_chooseImageFileButton, &QAbstractButton::clicked, this, [this] { chooseImageFileButtonTapped(); });
    m_chooseImageFileButton->hide();

    // The review panel covers the live picture.
    m_photoPreviewView = new QWidget(root);
    m_photoPreviewView->setObjectName(QStringLiteral("photoPreviewView"));
    setBackgroundColor(m_photoPreviewView, SVKFFColor::black());
    m_photoPreviewView->installEventFilter(this);
    m_capturedPhotoView = new platform::ImageView(m_photoPreviewView);
    m_capturedPhotoView->setObjectName(QStringLiteral("capturedPhotoView"));
    m_rejectPhotoButton = new SVKFFPrimaryButton(m_photoPreviewView);
    m_rejectPhotoButton->setObjectName(QStringLiteral("rejectPhotoButton"));
    connect(m_rejectPhotoButton, &QAbstractButton::clicked, this, [this] { rejectPhotoButtonTapped(); });
    m_acceptPhotoButton = new SVKFFPrimaryButton(m_photoPreviewView);
    m_acceptPhotoButton->setObjectName(QStringLiteral("acceptPhotoButton"));
    connect(m_acceptPhotoButton, &QAbstractButton::clicked, this, [this] { acceptPhotoButtonTapped(); });
    auto *panel = new QVBoxLayout(m_photoPreviewView);
    const int margin = int(kit::CameraScreen::reviewMargin);
    panel->setContentsMargins(margin, margin, margin, margin);
    panel->setSpacing(int(kit::CameraScreen::reviewSpacing));
    // The stretch of 1 gives the photo all the height the two buttons leave.
    panel->addWidget(m_capturedPhotoView, 1);
    panel->addWidget(m_rejectPhotoButton);
    panel->addWidget(m_acceptPhotoButton);
    // Kept out of the panel's layout so that it can float over the photo; layoutViews() centres
    // it.
    m_activityIndicator = new SVKFFActivityIndicator(m_photoPreviewView);
    m_activityIndicator->setObjectName(QStringLiteral("activityIndicator"));
    layoutViews();
}

bool CameraInputViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The panel's resizes count too, because its layout then moves the photo on which the
    // indicator is centred. The event is only observed and goes on to the base class.
    if (event->type() == QEvent::Resize && (watched == viewIfLoaded() || watched == m_photoPreviewView))
        layoutViews();
    return platform::ViewController::eventFilter(watched, event);
}

// The views over each other: the live picture fills the screen, the frame and the shutter lie on
// it, the review panel covers it all; the drawings follow their views' sizes.
void CameraInputViewController::layoutViews()
{
    QWidget *root = viewIfLoaded();
    // A resize can arrive before buildViews() has made the panel; there is nothing to place then.
    if (!root || !m_photoPreviewView)
        return;
    const QRectF bounds = root->rect();
    m_previewView->setGeometry(root->rect());
    m_photoContentFrameView->setDrawingFrame(rounded(bounds.marginsRemoved(kit::CameraScreen::photoFrameInsets)));
    const QSizeF shutter = kit::CameraScreen::shutterSize;
    // Centred across the width and measured up from the bottom edge: in a view 360 wide, a shutter
    // 60 wide would start at x = (360 - 60) / 2 = 150.
    const QRectF shutterFrame(QPointF((bounds.width() - shutter.width()) / 2,
                                      bounds.height() - kit::CameraScreen::shutterBottomMargin - shutter.height()),
                              shutter);
    m_takePhotoButton->setGeometry(rounded(shutterFrame));
    // Takes the button's whole-pixel geometry, not shutterFrame, so that the ring and the button
    // cannot drift apart by rounding.
    m_takePhotoImageView->setDrawingFrame(m_takePhotoButton->geometry());

    const qreal margin = kit::ModalScreen::margin;
    const qreal buttonHeight = std::max<qreal>(m_chooseImageFileButton->sizeHint().height(), kit::PrimaryButton::minimumHeight);
    // The file button takes the shutter's place: its bottom edge is at the shutter's, and it spans
    // the width less a margin on both sides.
    m_chooseImageFileButton->setGeometry(rounded(QRectF(margin, shutterFrame.bottom() - buttonHeight,
                                                        bounds.width() - 2 * margin, buttonHeight)));
    m_noCameraLabel->setGeometry(rounded(bounds.marginsRemoved(kit::CameraScreen::photoFrameInsets)));

    m_photoPreviewView->setGeometry(root->rect());
    const QRect photo = m_capturedPhotoView->geometry();
    const QSize indicator = m_activityIndicator->size();
    // The photo and the indicator are both children of the panel, so their coordinates match. With
    // the photo's centre at (200, 300), a 40 x 40 indicator goes to (180, 280).
    m_activityIndicator->move(photo.center() - QPoint(indicator.width() / 2, indicator.height() / 2));
    m_activityIndicator->raise();
}

void CameraInputViewController::cameraStarted(bool success)
{
    // Success alone is not enough: without a preview sink there is no live picture, and the screen
    // falls back to the file choice.
    if (success && m_viewModel->previewLayer()) {
        m_previewView->setVideoSink(m_viewModel->previewLayer());
        return;
    }
    // No camera (none on this machine, or it refused us): a picture file instead of the shutter.
    m_takePhotoButton->hide();
    m_takePhotoImageView->hide();
    m_photoContentFrameView->hide();
    m_noCameraLabel->show();
    m_chooseImageFileButton->show();
}

void CameraInputViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    // Places the views again at the size the view has once it is on screen.
    layoutViews();
}

void CameraInputViewController::viewDidDisappear(bool animated)
{
    platform::ViewController::viewDidDisappear(animated);
    // The view model is null if the view never loaded.
    if (m_viewModel)
        m_viewModel->stopSession();
}

void CameraInputViewController::takePhotoButtonTapped()
{
    // A photo under review is judged first; a capture under way is ignored by the view model.
    if (m_flow->state() != OneClickPhotoFlow::State::Live)
        return;
    QPointer<platform::ImageView> photoView = m_capturedPhotoView;
    // The callback only fills the review picture. The panel opens later, when the view model calls
    // capturedPhotoPreviewComplete() and the flow changes state. The QPointer covers a photo view
    // deleted in the meantime.
    m_viewModel->captureStillImage([photoView](const CapturedImage &preview) {
        if (photoView)
            photoView->setImage(preview.orientedImage());
    });
}

void CameraInputViewController::chooseImageFileButtonTapped()
{
    auto *dialog = new QFileDialog(view(), QStringLiteral("Velg bilde"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setObjectName(QStringLiteral("imageFileDialog"));
    // The dialog deletes itself on closing, as open() returns at once and nobody here waits for
    // it. Cancelling emits no fileSelected, so the screen stays as it was.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(platform::ImageFileSource::nameFilters());
    QPointer<CameraInputViewController> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString &path) {
        if (self)
            self->addImageFile(path);
    });
    dialog->open();
}

void CameraInputViewController::addImageFile(const QString &path)
{
    // A second file while one is under review replaces nothing: the review decides first.
    if (m_flow->state() != OneClickPhotoFlow::State::Live)
        return;
    QPointer<CameraInputViewController> self(this);
    QPointer<platform::ImageView> photoView = m_capturedPhotoView;
    // Two callbacks: the first shows the picture for review, the second brings the outcome, where
    // an empty error means there is nothing to tell.
    m_viewModel->addImageFromFile(
        path,
        [photoView](const CapturedImage &preview) {
            if (photoView)
                photoView->setImage(preview.orientedImage());
        },
        [self](std::optional<platform::PhotoError> error) {
            if (self && error)
                self->showOnce({QStringLiteral("Beklager"), error->localizedDescription(), {{QStringLiteral("OK"), {}}}});
        });
}

void CameraInputViewController::rejectPhotoButtonTapped()
{
    m_flow->rejectPhoto();
}

void CameraInputViewController::acceptPhotoButtonTapped()
{
    // Tells the flow whether the review panel really holds a picture; the flow decides what
    // follows.
    m_flow->usePhoto(m_capturedPhotoView->image().has_value());
}

void CameraInputViewController::dismissButtonTapped()
{
    // Set before the flow is closed, so that an alert or a finish() it may still ask for is
    // ignored. The flow is null if the view never loaded. The delegate hears of the cancelling
    // before the dismissal begins, unlike in finish().
    m_closed = true;
    if (m_flow)
        m_flow->close();
    if (ModalEventViewControllerTypeDelegate *receiver = delegate())
        receiver->modalEventCanceled(*this);
    dismiss(true);
}

void CameraInputViewController::capturedPhotoPreviewComplete()
{
    m_flow->photoCaptured();
}

void CameraInputViewController::capturedPhotoFailed(const QString &message)
{
    showOnce({QStringLiteral("Beklager"), message, {{QStringLiteral("OK"), {}}}});
}

void CameraInputViewController::showState(OneClickPhotoFlow::State state)
{
    using State = OneClickPhotoFlow::State;
    // While one of these runs, the photo can be neither rejected nor accepted again. Uploading,
    // for example, shows the panel with both buttons disabled and the indicator turning; Live
    // hides the panel.
    const bool busy = state == State::Uploading || state == State::Archiving || state == State::Saving;
    m_photoPreviewView->setVisible(state != State::Live);
    m_rejectPhotoButton->setEnabled(!busy);
    m_acceptPhotoButton->setEnabled(!busy);
    if (busy)
        m_activityIndicator->startAnimating();
    else
        m_activityIndicator->stopAnimating();
}

void CameraInputViewController::presentAlert(const CustomerQuestion &alert)
{
    showOnce(alert);
}

void CameraInputViewController::showOnce(const CustomerQuestion &question)
{
    // A screen the customer has closed shows nothing more.
    if (m_closed || !viewIfLoaded())
        return;
    // One alert at a time: a new one replaces the one still open. m_alert is a QPointer, so an
    // alert already deleted reads as null here.
    if (m_alert)
        m_alert->close();
    platform::Alert alert(question.title, question.message);
    for (const auto &answer : question.answers)
        alert.addAction({answer.title, platform::Alert::ActionStyle::Default, answer.handler});
    m_alert = alert.present(view());
    m_alert->setObjectName(QStringLiteral("cameraAlert"));
}

void CameraInputViewController::finish()
{
    if (m_closed)
        return;
    // Set before dismissing, so a second finish() returns at once and the delegate is told of
    // completion only once.
    m_closed = true;
    // The chat hears once the screen has gone, and goes on from the event.
    QPointer<CameraInputViewController> self(this);
    const ChatEventPtr event = m_event;
    // The delegate is looked up when the dismissal ends, not now, since it or this controller may
    // be gone by then.
    dismiss(true, [self, event] {
        if (self && self->delegate())
            self->delegate()->modalEventCompleted(*self, event);
    });
}

// This and the other view getters read QPointers: they give null before buildViews() has run and
// after the widget has been deleted.
QAbstractButton *CameraInputViewController::takePhotoButton() const
{
    return m_takePhotoButton;
}

CameraPreviewView *CameraInputViewController::previewView() const
{
    return m_previewView;
}

QWidget *CameraInputViewController::photoPreviewView() const
{
    return m_photoPreviewView;
}

SVKFFPrimaryButton *CameraInputViewController::rejectPhotoButton() const
{
    return m_rejectPhotoButton;
}

SVKFFPrimaryButton *CameraInputViewController::acceptPhotoButton() const
{
    return m_acceptPhotoButton;
}

platform::ImageView *CameraInputViewController::capturedPhotoView() const
{
    return m_capturedPhotoView;
}

SVKFFActivityIndicator *CameraInputViewController::activityIndicator() const
{
    return m_activityIndicator;
}

QWidget *CameraInputViewController::photoContentFrameView() const
{
    return m_photoContentFrameView;
}

SVKFFPrimaryButton *CameraInputViewController::chooseImageFileButton() const
{
    return m_chooseImageFileButton;
}

QMessageBox *CameraInputViewController::presentedAlert() const
{
    return m_alert;
}

CameraInputViewViewModel *CameraInputViewController::cameraInputViewViewModel() const
{
    // Null until viewDidLoad(), as is flow(); the controller keeps ownership of both.
    return m_viewModel;
}

OneClickPhotoFlow *CameraInputViewController::flow() const
{
    return m_flow;
}

} // namespace ck
