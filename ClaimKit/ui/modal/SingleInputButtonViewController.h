#pragma once

#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

namespace ck {

class IncidentReporter;

class SVKFFPrimaryButton;
class SVKFFTextField;

// The modal screen on which the customer types one short text (the other party's licence plate)
// and registers it; the text goes into the current report under "Motparts_reg_nr". Its texts come
// from the event's interface settings. Storyboard "SingleInputButton". Main thread only.
class SingleInputButtonViewController : public platform::ViewController, public ModalEventViewControllerType {
    Q_OBJECT

public:
    static inline const QString answerKey = QStringLiteral("Motparts_reg_nr");

    explicit SingleInputButtonViewController(IncidentReporter &reporter, QObject *parent = nullptr);

    ModalEventViewControllerTypeDelegate *delegate() const override { return m_delegate.get(); }
    void setDelegate(ModalEventViewControllerTypeDelegate *delegate) override { m_delegate = delegate; }
    void inject(const ChatEventPtr &event) override;

    SVKFFTextField *inputTextField() const { return m_inputTextField; }
    SVKFFPrimaryButton *registerButton() const { return m_registerButton; }
    SVKFFPrimaryButton *dismissButton() const { return m_dismissButton; }

    void viewDidLoad() override;
    void dismissButtonTapped();
    void registerButtonTapped();

private:
    void setInputValue(const QString &text);

    IncidentReporter &m_reporter; // the claim under way, which the chat handed over
    platform::WeakTarget::Ref<ModalEventViewControllerTypeDelegate> m_delegate;
    QPointer<SVKFFTextField> m_inputTextField;
    QPointer<SVKFFPrimaryButton> m_registerButton;
    QPointer<SVKFFPrimaryButton> m_dismissButton;
    ChatEventPtr m_event;
};

} // namespace ck
