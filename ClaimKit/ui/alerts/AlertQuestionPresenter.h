#pragma once

#include <ClaimKit/core/QuestionPresenter.h>

namespace ck {

// Shows the engine's questions as an alert, window-modal over the screen they name (a screen
// controller: the alert belongs to that screen and goes with it; or a widget), or
// application-modal without one. Installed with the framework's screens (installClaimKitScreens);
// a host that installs a presenter of its own first keeps it. Main thread only.
class AlertQuestionPresenter : public QuestionPresenter {
public:
    void present(const CustomerQuestion &question, QObject *screen) override;

    // Installs an AlertQuestionPresenter when none is installed and the application is a widget
    // application; under a plain QCoreApplication or QGuiApplication the engine's questions stay
    // unanswered until the host installs a presenter.
    static void installIfNone();
};

} // namespace ck
