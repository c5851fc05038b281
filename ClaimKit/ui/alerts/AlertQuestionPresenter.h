#pragma once

#include <ClaimKit/core/QuestionPresenter.h>

namespace ck {

// Shows the engine's questions as an alert, window-modal over the screen they name (a widget), or
// application-modal without one. Installed when a widget application starts (see the .cpp); a host
// that installs a presenter of its own replaces it. Main thread only.
class AlertQuestionPresenter : public QuestionPresenter {
public:
    void present(const CustomerQuestion &question, QObject *screen) override;
};

} // namespace ck
