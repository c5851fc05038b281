#pragma once

#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include "ClaimKit/ui/car/SelectDamageAreaCarView.h"

#include <QPointer>

namespace ck {

class IncidentReporter;

// Where on the car is the damage: the customer taps the drawing and confirms. Confirming without
// a zone asks for one; with a zone it is kept for the claim's report, the screen closes and the
// chat goes on. "Avbryt" goes back to the question. Storyboard "SelectDamageAreaViewController".
class SelectDamageAreaViewController : public platform::ViewController, public ModalEventViewControllerType {
    Q_OBJECT
public:
    explicit SelectDamageAreaViewController(IncidentReporter &reporter, QObject *parent = nullptr);

    ModalEventViewControllerTypeDelegate *delegate() const override { return m_delegate.get(); }
    void setDelegate(ModalEventViewControllerTypeDelegate *delegate) override { m_delegate = delegate; }
    void inject(const ChatEventPtr &event) override;

    SelectDamageAreaCarView *carView() const { return m_carView; }
    platform::Label *requirementLabel() const { return m_requirementLabel; }

    void viewDidLoad() override;
    void doneTapped();
    void cancelTapped();

private:
    IncidentReporter &m_reporter; // the claim under way, which the chat handed over
    platform::WeakTarget::Ref<ModalEventViewControllerTypeDelegate> m_delegate;
    ChatEventPtr m_event;
    QPointer<SelectDamageAreaCarView> m_carView;
    QPointer<platform::Label> m_requirementLabel;
    bool m_closing = false;
};

} // namespace ck
