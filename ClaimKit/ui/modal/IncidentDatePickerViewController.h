#pragma once

#include "ClaimKit/ui/kit/Dimmable.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "platform/ui/ViewController.h"

#include "platform/ui/DatePicker.h"

#include <QPointer>

namespace platform {
class DatePicker;
}

namespace ck {

class IncidentReporter;

class SVKFFPrimaryButton;

// The modal screen on which the customer picks the incident's date, or a date or time that
// answers a process-guide question ("...-show-event-picker", "...-show-time-picker"). Presented
// over the full screen, it darkens the chat, which stays visible behind it. Confirming is the only
// way it closes: it stores the value and hands the event back as completed. Storyboard
// "IncidentDatePicker". Main thread only.
class IncidentDatePickerViewController : public platform::ViewController,
                                         public ModalEventViewControllerType,
                                         public Dimmable {
    Q_OBJECT

public:
    explicit IncidentDatePickerViewController(IncidentReporter &reporter, QObject *parent = nullptr);

    ModalEventViewControllerTypeDelegate *delegate() const override { return m_delegate.get(); }
    void setDelegate(ModalEventViewControllerTypeDelegate *delegate) override { m_delegate = delegate; }
    void inject(const ChatEventPtr &event) override;
    const ChatEventPtr &event() const { return m_event; }
    // QObject's event(QEvent *) stays in reach beside the accessor of the same name.
    using platform::ViewController::event;

    platform::DatePicker *datePicker() const { return m_datePicker; }
    SVKFFPrimaryButton *datePickerCompleteButton() const { return m_datePickerCompleteButton; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    QWidget *dimmableView() override { return view(); }

    void selectDateTapped();

private:
    // Undims, then tells the delegate and, unless the chat closes it (a failure), closes.
    void close(std::function<void(ModalEventViewControllerTypeDelegate &)> report, bool dismissItself);

    IncidentReporter &m_reporter; // the claim under way, which the chat handed over
    platform::WeakTarget::Ref<ModalEventViewControllerTypeDelegate> m_delegate;
    QPointer<platform::DatePicker> m_datePicker;
    QPointer<SVKFFPrimaryButton> m_datePickerCompleteButton;
    ChatEventPtr m_event;
    bool m_closing = false;
};

} // namespace ck
