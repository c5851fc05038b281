#pragma once

#include "ClaimKit/core/QuestionPresenter.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ck {

class CameraInputViewViewModel;
class IncidentReporter;

// What a one-click-claim camera screen does between its buttons and its view model, without the
// widgets: taking and rejecting a photo, and once the customer uses it the upload (for the damage
// report twice: to the claim, then to the archive), the back end's message for the following chat
// steps, the saving in the photo library, the alerts on failure and the end of the step. The
// screen owns the flow and the view model, shows what it is told and hands the chat event back
// when the flow finishes. Main thread.
class OneClickPhotoFlow : public QObject {
public:
    enum class Step { DamagedCar, DamageReport };
    // Live: the camera's picture. Review: the photo with both buttons. Uploading, Archiving and
    // Saving: the photo with both buttons off and the activity indicator running. Done: finished.
    enum class State { Live, Review, Uploading, Archiving, Saving, Done };

    // What the flow asks of its screen.
    class Screen {
    public:
        virtual ~Screen() = default;
        virtual void showState(State state) = 0;
        // An alert titled "Beklager"; the chosen answer's handler runs once it has closed.
        virtual void presentAlert(const CustomerQuestion &alert) = 0;
        // The photo is uploaded and saved: the screen dismisses itself and then hands its event back.
        virtual void finish() = 0;
    };

    // Keeps the back end's message about a damage-report photo in the claim's current report for
    // the chat step that shows it; false when the current report cannot hold one.
    using MessageKeeper = std::function<bool(IncidentReporter &claim, const QString &message)>;

    // `claim` is the claim under way, which the photos and the back end's messages go to; whoever
    // started it keeps it beyond the screen. `screen` owns the flow and the view model, so it
    // outlives both.
    OneClickPhotoFlow(Step step, IncidentReporter &claim, CameraInputViewViewModel &viewModel, Screen &screen,
                      QObject *parent = nullptr);

    State state() const { return m_state; }
    void setDamageReportMessageKeeper(MessageKeeper keeper) { m_keepDamageReportMessage = std::move(keeper); }
    // The keeper every damage-report flow made from now on starts with: the car flow, which owns
    // the damage report, installs one that stores the message in it. Without one the message is
    // logged and the step goes on.
    static void installDamageReportMessageKeeper(MessageKeeper keeper);

    // The view model kept a photo and showed it ("capturedPhotoPreviewComplete").
    void photoCaptured();
    // "Ta nytt bilde".
    void rejectPhoto();
    // "Bruk dette bilde": uploads when a photo is shown, else does nothing.
    void usePhoto(bool photoShown);
    // The chain for the photo shown, from the first step it has not been through yet: the upload
    // for the claim, the archive's upload, the saving. Also what "Prøv igjen" runs, so a failed
    // archive upload is tried again without sending the photo to the claim a second time.
    void upload();
    // The customer closed the screen: an upload or saving under way runs to its end, but what
    // comes of it is dropped (no further upload, no saving, no alert, no end of the step).
    void close();
    bool isClosed() const { return m_closed; }

private:
    void uploadToEarkiv();
    void save();
    // Keeps the message of a successful upload where the step keeps it.
    void handleMessage(const std::optional<QJsonObject> &reply);
    void enter(State state);
    void alert(const QString &message, bool retry);

    // Where the photo shown has gone: nowhere yet, to the claim only (the damage report before its
    // archive upload), or everywhere the step sends it. A new photo starts from nowhere.
    enum class Sent { Nowhere, Claim, Everywhere };

    Step m_step;
    IncidentReporter &m_claim;
    CameraInputViewViewModel &m_viewModel; // the screen's, which outlives the flow
    Screen &m_screen;
    State m_state = State::Live;
    bool m_closed = false;
    Sent m_sent = Sent::Nowhere;
    MessageKeeper m_keepDamageReportMessage;
};

} // namespace ck
