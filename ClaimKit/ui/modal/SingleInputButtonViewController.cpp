/*
 * Shows a modal form with one text field, a register button and a cancel button, and stores the
 * typed text in the current report. inject() has to come before the view loads, because
 * viewDidLoad() reads the event's texts once. Registering writes to the report first and then
 * dismisses, and the delegate hears of the completion when the dismissal calls back. Cancelling
 * tells the delegate first and dismisses afterwards.
 */
#include "ClaimKit/ui/modal/SingleInputButtonViewController.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/SingleInputable.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/ui/NavigationController.h"

#include <QVBoxLayout>

namespace ck {

SingleInputButtonViewController::SingleInputButtonViewController(IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_reporter(reporter) {}

void SingleInputButtonViewController::inject(const ChatEventPtr &event)
{
    // The screen keeps its own clone, so later changes to the caller's event do not reach it; the
    // same clone goes to the delegate on completion. With a null event the built-in texts stay.
    m_event = event ? event->clone() : nullptr;
}

void SingleInputButtonViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("singleInputButtonView"));
    setBackgroundColor(root, SVKFFColor::white());
    m_inputTextField = new SVKFFTextField(root);
    m_inputTextField->setObjectName(QStringLiteral("inputTextField"));
    m_inputTextField->setInputLabelText(QStringLiteral("Registreringsnummer"));
    m_registerButton = new SVKFFPrimaryButton(QStringLiteral("Registrer"), root);
    m_registerButton->setObjectName(QStringLiteral("registerButton"));
    connect(m_registerButton, &QAbstractButton::clicked, this, [this] { registerButtonTapped(); });
    m_dismissButton = new SVKFFPrimaryButton(QStringLiteral("Avbryt"), root);
    m_dismissButton->setObjectName(QStringLiteral("dismissButton"));
    connect(m_dismissButton, &QAbstractButton::clicked, this, [this] { dismissButtonTapped(); });

    auto *layout = new QVBoxLayout(root);
    const int margin = int(kit::ModalScreen::margin);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(int(kit::ModalScreen::spacing));
    layout->addWidget(m_inputTextField);
    layout->addWidget(m_registerButton);
    layout->addStretch();
    layout->addWidget(m_dismissButton);

    // All three texts or none: a partial set keeps the screen's own texts.
    if (!m_event || !m_event->interfaceSettings)
        return;
    const QMap<QString, QString> &settings = *m_event->interfaceSettings;
    // The order matters: the texts are read back by index below, 0 for the label, 1 for the
    // placeholder and 2 for the button.
    const QString keys[] = {QStringLiteral("inputLabelText"), QStringLiteral("inputLabelPlaceholder"),
                            QStringLiteral("buttonText")};
    for (const QString &key : keys) {
        if (!settings.contains(key))
            return;
    }
    m_inputTextField->setInputLabelText(settings.value(keys[0]));
    m_inputTextField->setPlaceholder(settings.value(keys[1]));
    m_registerButton->setText(settings.value(keys[2]));
}

void SingleInputButtonViewController::dismissButtonTapped()
{
    if (ModalEventViewControllerTypeDelegate *receiver = delegate())
        receiver->modalEventCanceled(*this);
    dismiss(true);
}

void SingleInputButtonViewController::registerButtonTapped()
{
    // Without text nothing is stored and the screen stays open, so the customer can still type or
    // cancel.
    if (!m_inputTextField->hasText()) {
        CK_LOG_DEBUG_IN("registerButtonTapped", QStringLiteral("No licence plate number entered."));
        return;
    }
    const QString text = m_inputTextField->text();
    setInputValue(text);
    CK_LOG_DEBUG_IN("registerButtonTapped", QStringLiteral("Value entered: ") + text + QStringLiteral("."));
    // The screen may be destroyed before the dismissal calls back. The QPointer is null by then
    // and the delegate is left alone; the event is captured by itself, so the callback need not
    // read it from the screen.
    QPointer<SingleInputButtonViewController> self(this);
    const ChatEventPtr event = m_event;
    dismiss(true, [self, event] {
        if (self && self->delegate())
            self->delegate()->modalEventCompleted(*self, event);
    });
}

void SingleInputButtonViewController::setInputValue(const QString &text)
{
    const auto &current = m_reporter.currentReport();
    SingleInputable *report = current ? current->singleInput() : nullptr;
    // Covers both a reporter without a current report and a report that takes no single input.
    if (!report) {
        CK_LOG_ERROR_IN("setInputValue", QStringLiteral("No SingleInputable report to work with"));
        return;
    }
    report->singleInputStore.insert(answerKey, text);
}

} // namespace ck
