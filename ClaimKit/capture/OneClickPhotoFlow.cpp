/*
 * Takes a photo from the shutter to the end of the step as a chain of states: each stage enters
 * its state, hands the work to the view model and goes on from the completion. m_state is what the
 * screen shows, m_sent how far the photo has got at the back end; they are kept apart so that a
 * failure can return to Review without forgetting an upload that succeeded.
 */
#include "ClaimKit/capture/OneClickPhotoFlow.h"

#include "ClaimKit/capture/CameraInputViewViewModel.h"

#include "ClaimKit/chat/IncidentReporter.h"

#include "ClaimKit/core/Logger.h"

#include <QJsonDocument>
#include <QPointer>

namespace ck {

namespace {

const QString kTitle = QStringLiteral("Beklager");
const QString kUploadFailed = QStringLiteral("Noe galt skjedde når vi skulle laste opp bildet.");
const QString kArchiveFailed = QStringLiteral("Noe galt skjedde når vi skulle laste opp bildet til EArkiv.");
const QString kSaveFailed = QStringLiteral("Noe galt skjedde når vi skulle lagre bildet.");

QString textOf(const std::optional<QJsonObject> &reply)
{
    return reply ? QString::fromUtf8(QJsonDocument(*reply).toJson(QJsonDocument::Compact)) : QStringLiteral("nil");
}

OneClickPhotoFlow::MessageKeeper &installedKeeper()
{
    // Made on first use, so it exists for whoever asks first, whatever the order in which static
    // objects are set up.
    static OneClickPhotoFlow::MessageKeeper keeper;
    return keeper;
}

} // namespace

OneClickPhotoFlow::OneClickPhotoFlow(Step step, IncidentReporter &claim, CameraInputViewViewModel &viewModel, Screen &screen,
                                     QObject *parent)
    : QObject(parent), m_step(step), m_claim(claim), m_viewModel(viewModel), m_screen(screen)
{
    // A copy, so a keeper installed later does not reach this flow. The damaged car needs none:
    // its message goes straight to the claim.
    if (step == Step::DamageReport)
        m_keepDamageReportMessage = installedKeeper();
}

void OneClickPhotoFlow::installDamageReportMessageKeeper(MessageKeeper keeper)
{
    installedKeeper() = std::move(keeper);
}

void OneClickPhotoFlow::photoCaptured()
{
    // A photo reported in another state, say during an upload, must not reset m_sent, which still
    // describes the photo on its way.
    if (m_state != State::Live)
        return;
    m_sent = Sent::Nowhere;
    enter(State::Review);
}

void OneClickPhotoFlow::rejectPhoto()
{
    if (m_state != State::Review)
        return;
    m_sent = Sent::Nowhere;
    enter(State::Live);
    m_viewModel.rejectCurrentPhoto();
}

void OneClickPhotoFlow::usePhoto(bool photoShown)
{
    // The first tap leaves Review at once, so a second one during the upload sends nothing.
    if (photoShown && m_state == State::Review)
        upload();
}

void OneClickPhotoFlow::upload()
{
    if (m_closed)
        return;
    // What already reached the back end is not sent again.
    if (m_sent == Sent::Everywhere)
        return save();
    if (m_sent == Sent::Claim)
        return uploadToEarkiv();
    enter(State::Uploading);
    const CameraCaller caller = m_step == Step::DamagedCar ? CameraCaller::OCCDamagedCar : CameraCaller::OCCDamageReport;
    // The completion may come after the flow is destroyed, when this pointer is null; m_closed
    // covers a flow that is closed but still alive.
    QPointer<OneClickPhotoFlow> self(this);
    m_viewModel.uploadImages(m_claim, caller, [self](const IncidentPhotoUpload::UploadResult &result) {
        if (!self || self->m_closed)
            return;
        if (!result.isSuccess())
            return self->alert(kUploadFailed, true);
        // Recorded before the next stage starts, so that a retry after a failed archive upload
        // resumes at the archive.
        self->m_sent = self->m_step == Step::DamageReport ? Sent::Claim : Sent::Everywhere;
        self->handleMessage(*result.value());
        if (self->m_step == Step::DamageReport)
            self->uploadToEarkiv();
        else
            self->save();
    });
}

void OneClickPhotoFlow::uploadToEarkiv()
{
    enter(State::Archiving);
    QPointer<OneClickPhotoFlow> self(this);
    m_viewModel.uploadImages(m_claim, CameraCaller::OCCDamageReportWithoutInsurance, [self](const IncidentPhotoUpload::UploadResult &result) {
        if (!self || self->m_closed)
            return;
        // "Prøv igjen" tries the archive again; the claim has the photo already.
        if (!result.isSuccess())
            return self->alert(kArchiveFailed, true);
        self->m_sent = Sent::Everywhere;
        self->handleMessage(*result.value());
        self->save();
    });
}

void OneClickPhotoFlow::save()
{
    enter(State::Saving);
    const CameraCaller caller = m_step == Step::DamagedCar ? CameraCaller::OCCDamagedCar : CameraCaller::OCCDamageReport;
    QPointer<OneClickPhotoFlow> self(this);
    m_viewModel.saveImageToDevice(m_claim, caller, [self](bool success, std::optional<PlatformError>) {
        if (!self || self->m_closed)
            return;
        // No retry is offered, but m_sent stays Everywhere, so using the photo again from Review
        // goes straight to saving.
        if (!success)
            return self->alert(kSaveFailed, false);
        // finish() comes last because the screen it dismisses owns this flow; no member is touched
        // after it.
        self->enter(State::Done);
        self->m_screen.finish();
    });
}

void OneClickPhotoFlow::close()
{
    m_closed = true;
}

void OneClickPhotoFlow::handleMessage(const std::optional<QJsonObject> &reply)
{
    const QJsonValue message = reply ? reply->value(QLatin1String("msg")) : QJsonValue();
    // No reply, no "msg" and a "msg" that is not a string all end here, and the caller goes on to
    // its next stage.
    if (!message.isString()) {
        CK_LOG_DEBUG(QStringLiteral("No message to the customer regarding the uploaded image. Server returned: ") + textOf(reply));
        return;
    }
    CK_LOG_DEBUG(QStringLiteral("Response from processing uploaded image:\n") + textOf(reply));
    if (m_step == Step::DamagedCar) {
        m_claim.registerOccDamagedCarResponse(message.toString());
        return;
    }
    // A report that cannot hold the message does not stop the step: the photo is at the back end
    // all the same, and the chat step after it says "Takk." without a message. Stopping here would
    // leave the customer before a running indicator with no way on but closing.
    if (!m_keepDamageReportMessage || !m_keepDamageReportMessage(m_claim, message.toString()))
        CK_LOG_DEBUG(QStringLiteral("No CIDamageReport to work with"));
}

void OneClickPhotoFlow::enter(State state)
{
    m_state = state;
    m_screen.showState(state);
}

void OneClickPhotoFlow::alert(const QString &message, bool retry)
{
    // Review comes back before the alert, so that after "Avbryt" or "OK", which have no handler,
    // the photo can be used again or rejected.
    enter(State::Review);
    CustomerQuestion question{kTitle, message, {}};
    if (retry) {
        QPointer<OneClickPhotoFlow> self(this);
        question.answers.push_back({QStringLiteral("Prøv igjen"), [self] {
                                        if (self)
                                            self->upload();
                                    }});
        question.answers.push_back({QStringLiteral("Avbryt"), {}});
    } else {
        question.answers.push_back({QStringLiteral("OK"), {}});
    }
    m_screen.presentAlert(question);
}

} // namespace ck
