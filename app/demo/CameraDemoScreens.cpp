/*
 * Opens single modal screens of the claim chat directly, each fed with a hand-made event in place
 * of the chat's own. The two photo steps go through cameraScreen, which sets up the fake camera
 * and a car claim first; imageChooser builds its question and pictures itself and does neither.
 * Both paths end in openedModal, which makes the screen, hands it the event and gives its
 * navigation controller to the caller. The set-up sits in the callables given to the registry, so
 * registering them runs none of it.
 */
#include "app/demo/CameraDemoScreens.h"

#include "app/demo/DemoClaim.h"
#include "app/demo/DemoRisks.h"
#include "app/demo/ScreenRegistry.h"

#include "ClaimKit/chat/IncidentReport.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"
#include "ClaimKit/ui/camera/CameraInputDamageReportViewController.h"
#include "ClaimKit/ui/camera/CameraInputDamagedCarViewController.h"
#include "ClaimKit/ui/camera/MultiImageViewController.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"

#include <platform/camera/FakeCaptureDeviceProvider.h>
#include <platform/camera/FakeFrameSource.h>
#include <platform/ui/NavigationController.h>

#include <QTransform>

namespace svk {

namespace {

// A car claim under way for a demo car risk that lives in the framework's context only.
void prepareDemoCarClaim()
{
    const auto risc = demoCarRisc();
    ck::IncidentReporter &reporter = demoClaim();
    // The risk has to be prepared first: the next call is told only the kind of report and takes
    // the risk from this one.
    reporter.prepareForCreatingReport(risc);
    reporter.createReportWithPreparedRisc(ck::IncidentReport::GenericCI);
}

// The modal screen's navigation controller with its screen handed `event`, as the chat opens it.
std::unique_ptr<platform::ViewController> openedModal(const QString &storyboard, const ck::ChatEventPtr &event)
{
    auto modal = ck::ChatScreenRegistry::shared().makeModal(storyboard, demoClaim());
    // A storyboard name that yields no modal ends as a null controller, which cameraScreen and
    // imageChooser pass on unchanged.
    if (!modal)
        return nullptr;
    // The event goes in before the navigation controller is handed over, so the caller never
    // receives a screen without one.
    modal->screen->inject(event);
    return std::move(modal->navigation);
}

std::unique_ptr<platform::ViewController> cameraScreen(const QString &storyboard, const QString &eventId)
{
    // Camera and claim are both in place before openedModal makes the screen on the same
    // demoClaim() reporter.
    platform::FakeCaptureDeviceProvider::installBackCamera();
    prepareDemoCarClaim();
    auto event = std::make_shared<ck::ChatEvent>();
    event->id = eventId;
    // The same name picks the modal in openedModal; the two must agree, or the event would name
    // another screen than the one opened.
    event->contentIdentifier = storyboard;
    event->presentation = ck::ChatEventPresentationType::Modal;
    return openedModal(storyboard, event);
}

// A question whose answers are pictures of the fake camera's car, taken on different days.
std::unique_ptr<platform::ViewController> imageChooser()
{
    auto question = std::make_shared<ck::ProcessguideQuestion>();
    question->code = QStringLiteral("SKADEBILDE");
    question->controlType = ck::ProcessguideQuestionControlType::MultiImage;
    question->label = QStringLiteral("Hvilket bilde ligner mest på skaden?");
    // The list has to exist before the loop, which appends through it.
    question->alternatives.emplace();
    const QString names[] = {QStringLiteral("FOR"), QStringLiteral("BAK"), QStringLiteral("VENSTRE"),
                             QStringLiteral("HOYRE"), QStringLiteral("TAK")};
    // The bound must match the number of names. With i from 0 to 4 the sequences run from 1 (FOR)
    // to 5 (TAK), and drawFrame gets 1, 4, 7, 10 and 13, a different number for each picture.
    for (int i = 0; i < 5; ++i) {
        ck::ProcessguideAnswer answer;
        answer.code = names[i];
        answer.label = names[i];
        answer.value = names[i];
        answer.sequence = i + 1;
        // The camera draws as its sensor sees; a quarter turn back makes the picture upright.
        answer.image = platform::FakeFrameSource::drawFrame(QSize(360, 360), 3 * i + 1).transformed(QTransform().rotate(90));
        question->alternatives->push_back(answer);
    }
    // The event carries label, code and control type beside the question that holds them too; the
    // control type is written out in both places, so a change to one needs the other.
    auto event = std::make_shared<ck::ProcessguideChatEvent>(
        QStringLiteral("SKADEBILDE-show-multiimage"), question->label, QStringList(), ck::MultiImageViewController::storyboardName,
        ck::ChatEventPresentationType::Modal,
        question->code, ck::DataType::String, ck::ProcessguideQuestionControlType::MultiImage, false, true, question);
    return openedModal(ck::MultiImageViewController::storyboardName, event);
}

} // namespace

void addCameraDemoScreens(ScreenRegistry &registry)
{
    // The lambdas bind storyboard and event id, since the registry takes a callable without
    // arguments, as imageChooser is below.
    registry.add(QStringLiteral("camera-damaged-car"), QStringLiteral("the damaged-car photo step on the fake camera (demo mode)"),
                 [] { return cameraScreen(ck::CameraInputDamagedCarViewController::storyboardName, QStringLiteral("occ-damaged-car")); });
    registry.add(QStringLiteral("camera-damage-report"),
                 QStringLiteral("the damage-report photo step on the fake camera (demo mode)"),
                 [] { return cameraScreen(ck::CameraInputDamageReportViewController::storyboardName, QStringLiteral("occ-damage-report")); });
    registry.add(QStringLiteral("image-chooser"), QStringLiteral("a process-guide question answered by picking one of five pictures"),
                 imageChooser);
}

} // namespace svk
