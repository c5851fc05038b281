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

void AlertQuestionPresenter::installIfNone()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && !QuestionPresenter::installed())
        QuestionPresenter::install(std::make_shared<AlertQuestionPresenter>());
}

} // namespace ck
