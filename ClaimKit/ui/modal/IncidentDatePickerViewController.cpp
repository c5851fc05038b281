/*
 * Shows a date or time picker on a card at the bottom of a darkened screen and stores what the
 * customer confirms. The injected event's id decides two things: the picker's mode, and whether
 * the value goes to the process guide's answers or to the incident report. The event has to be
 * injected before the view loads, because the mode is fixed there. A confirmation ends in close(),
 * which undims first and reports to the delegate afterwards.
 */
#include "ClaimKit/ui/modal/IncidentDatePickerViewController.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/document/ProccessguideChoice.h"
#include "ClaimKit/processguide/step/ProcessguideAnswers.h"
#include "ClaimKit/core/DateFormatter.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/NavigationController.h"

#include <QVBoxLayout>

namespace ck {

namespace {

// Both markers are matched anywhere in an event id. An id such as "damage-show-time-picker" gives
// a time picker whose value answers the process guide; an id with neither marker gives a date for
// the incident report.
const QString eventPickerMarker = QStringLiteral("show-event-picker");
const QString timePickerMarker = QStringLiteral("show-time-picker");

// The process guides' control type of a typed answer.

// The error a process-guide date step reports when its event carries no question to answer.
struct DatePickerAnswerError {
    QString eventId;
    QString description() const
    {
        return QStringLiteral("The event %1 asks for a process-guide answer but is no process-guide question").arg(eventId);
    }
};

} // namespace

IncidentDatePickerViewController::IncidentDatePickerViewController(IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_reporter(reporter) {}

void IncidentDatePickerViewController::inject(const ChatEventPtr &event)
{
    // Working on its own copy, the screen is not touched by later changes to the caller's event.
    // With a null event the picker shows in date mode, and selectDateTapped() returns early.
    m_event = event ? event->clone() : nullptr;
}

void IncidentDatePickerViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    const QString id = m_event ? m_event->id : QString();
    const bool timeMode = id.contains(timePickerMarker);

    QWidget *root = view();
    root->setObjectName(QStringLiteral("incidentDatePickerView"));
    // Only the card is opaque: around it the darkened chat shows through. The screen has no bar.
    root->setAutoFillBackground(false);
    if (platform::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
    auto *card = new QWidget(root);
    card->setObjectName(QStringLiteral("datePickerCard"));
    setBackgroundColor(card, SVKFFColor::white());
    m_datePicker = new platform::DatePicker(timeMode ? platform::DatePicker::Mode::Time : platform::DatePicker::Mode::Date, card);
    m_datePicker->setObjectName(QStringLiteral("datePicker"));
    // An incident has happened already: nothing later than now can be picked.
    const QDateTime now = QDateTime::currentDateTime();
    // The limit is set in date mode only; a time picker gets none here.
    if (!timeMode)
        m_datePicker->setMaximumDate(now);
    m_datePicker->setDate(now);

    m_datePickerCompleteButton = new SVKFFPrimaryButton(timeMode ? QStringLiteral("Velg tidspunkt") : QStringLiteral("Velg dato"), card);
    m_datePickerCompleteButton->setObjectName(QStringLiteral("datePickerCompleteButton"));
    connect(m_datePickerCompleteButton, &QAbstractButton::clicked, this, [this] { selectDateTapped(); });

    auto *cardLayout = new QVBoxLayout(card);
    const int margin = int(kit::ModalScreen::margin);
    cardLayout->setContentsMargins(margin, margin, margin, margin);
    cardLayout->setSpacing(int(kit::ModalScreen::spacing));
    cardLayout->addWidget(m_datePicker);
    cardLayout->addWidget(m_datePickerCompleteButton);
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes all spare height and so pushes the card to the bottom edge.
    rootLayout->addStretch();
    rootLayout->addWidget(card);
}

void IncidentDatePickerViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    dim(DimDirection::In, SVKFFColor::black(), kit::Dimming::datePickerAlpha, kit::Dimming::datePickerFadeIn);
}

void IncidentDatePickerViewController::selectDateTapped()
{
    // close() sets m_closing before the fade-out starts and nothing clears it, so a second tap
    // during the fade neither stores nor reports again. The picker is null until the view has
    // loaded.
    if (m_closing || !m_event || !m_datePicker)
        return;
    const QDateTime picked = m_datePicker->date();
    const QString &id = m_event->id;
    if (id.contains(eventPickerMarker) || id.contains(timePickerMarker)) {
        // The guide's answer store takes it in its question's data type; without a question or a
        // report the screen must still close, so the chat shows the error instead of leaving the
        // customer on a screen that cannot be left.
        if (const OptionalError error = ProcessguideAnswers::storeDateAnswer(m_reporter, *m_event, picked)) {
            CK_LOG_ERROR_IN("selectDateTapped", QStringLiteral("No process-guide answer stored for event ") + id);
            const ChatEventPtr event = m_event;
            close([this, event](ModalEventViewControllerTypeDelegate &receiver) {
                receiver.modalEventFailed(*this, event, DatePickerAnswerError{event->id});
            }, false);
            return;
        }
    } else {
        m_reporter.registerIncidentDate(picked);
    }
    // The report runs only after the fade, so it carries its own handle to the event instead of
    // reading the member then.
    const ChatEventPtr event = m_event;
    close([this, event](ModalEventViewControllerTypeDelegate &receiver) { receiver.modalEventCompleted(*this, event); }, true);
}

void IncidentDatePickerViewController::close(std::function<void(ModalEventViewControllerTypeDelegate &)> report,
                                             bool dismissItself)
{
    m_closing = true;
    // The screen can be destroyed during the fade-out, or by the delegate inside the report. That
    // is why the pointer is checked when the fade ends and once more before dismiss().
    QPointer<IncidentDatePickerViewController> self(this);
    dim(DimDirection::Out, 0, kit::Dimming::datePickerFadeOut, [self, report = std::move(report), dismissItself] {
        if (!self)
            return;
        // The delegate is looked up only now, as it may have gone during the fade. Without one the
        // report is skipped, but a screen that dismisses itself still does so.
        if (ModalEventViewControllerTypeDelegate *receiver = self->delegate())
            report(*receiver);
        if (self && dismissItself)
            self->dismiss(true);
    });
}

} // namespace ck
