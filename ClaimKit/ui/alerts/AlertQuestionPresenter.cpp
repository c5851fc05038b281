#include "ClaimKit/ui/alerts/AlertQuestionPresenter.h"

#include <platform/ui/Alert.h>
#include <platform/ui/ViewController.h>

#include <QApplication>
#include <QWidget>

namespace ck {

void AlertQuestionPresenter::present(const CustomerQuestion &question, QObject *screen)
{
    platform::Alert alert(question.title, question.message);
    for (const auto &answer : question.answers)
        alert.addAction({answer.title, platform::Alert::ActionStyle::Default, answer.handler});
    // The engine names the screen controller it was handed: the alert belongs to that screen and
    // goes with it. A controller is no widget; taken for one, it named no screen at all.
    if (auto *controller = qobject_cast<platform::ViewController *>(screen))
        alert.present(controller);
    else
        alert.present(qobject_cast<QWidget *>(screen));
}

void AlertQuestionPresenter::installIfNone()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && !QuestionPresenter::installed())
        QuestionPresenter::install(std::make_shared<AlertQuestionPresenter>());
}

} // namespace ck
