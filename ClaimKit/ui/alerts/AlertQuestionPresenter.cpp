#include "ClaimKit/ui/alerts/AlertQuestionPresenter.h"

#include <platform/ui/Alert.h>

#include <QApplication>
#include <QWidget>

namespace ck {

void AlertQuestionPresenter::present(const CustomerQuestion &question, QObject *screen)
{
    platform::Alert alert(question.title, question.message);
    for (const auto &answer : question.answers)
        alert.addAction({answer.title, platform::Alert::ActionStyle::Default, answer.handler});
    alert.present(qobject_cast<QWidget *>(screen));
}

namespace {
// Runs when the host's application object is made (this library is shared, so the registration
// is always linked). Alerts need a widget application; under a plain QCoreApplication or
// QGuiApplication the engine's questions stay unanswered until the host installs a presenter.
void installAlertQuestionPresenter()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && !QuestionPresenter::installed())
        QuestionPresenter::install(std::make_shared<AlertQuestionPresenter>());
}
Q_COREAPP_STARTUP_FUNCTION(installAlertQuestionPresenter)
} // namespace

} // namespace ck
