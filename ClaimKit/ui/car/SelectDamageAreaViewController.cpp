/*
 * Builds the screen in viewDidLoad and ends it through one of two exits, doneTapped or
 * cancelTapped. inject supplies the event that a confirmed choice later hands back to the
 * delegate, while the chosen area itself goes to the incident reporter. Both exits share
 * m_closing, which is set once and not reset here, so only the first one to close the screen takes
 * effect.
 */
#include "ClaimKit/ui/car/SelectDamageAreaViewController.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/ui/car/SelectDamageAreaCarView.h"
#include "ClaimKit/ui/kit/CarMetrics.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ck {

namespace {

constexpr qreal kTextSize = kit::DamageAreaScreen::textSize;

platform::Label *textLabel(const QString &text, QWidget *parent)
{
    auto *label = new platform::Label(text, parent);
    label->setNumberOfLines(0);
    label->setFont(SVKFFFont::Regular.font(kTextSize));
    return label;
}

} // namespace

SelectDamageAreaViewController::SelectDamageAreaViewController(IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_reporter(reporter)
{
    setTitle(QStringLiteral("Hvor er skaden?"));
}

void SelectDamageAreaViewController::inject(const ChatEventPtr &event)
{
    // Works on a clone, so the caller's event and the one reported on completion are separate
    // objects. A null event is accepted and clears the stored one.
    m_event = event ? event->clone() : nullptr;
}

void SelectDamageAreaViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("selectDamageAreaView"));
    setBackgroundColor(root, SVKFFColor::white());
    auto *intro = textLabel(QStringLiteral("Trykk på bilen der skaden er."), root);
    m_carView = new SelectDamageAreaCarView(root);
    // Starts empty and hidden, and a hidden widget takes no room in a Qt layout; doneTapped fills
    // and shows it.
    m_requirementLabel = textLabel(QString(), root);
    m_requirementLabel->setObjectName(QStringLiteral("requirementLabel"));
    m_requirementLabel->setTextColor(SVKFFColor::alertRed());
    m_requirementLabel->hide();
    // The message goes away as soon as the car view reports a chosen area, without waiting for the
    // next tap on the done button.
    connect(m_carView, &SelectDamageAreaCarView::areaSelected, m_requirementLabel, &QWidget::hide);

    auto *cancel = new SVKFFPrimaryButton(QStringLiteral("Avbryt"), root);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { cancelTapped(); });
    auto *done = new SVKFFPrimaryButton(QStringLiteral("Ferdig"), root);
    done->setObjectName(QStringLiteral("doneButton"));
    connect(done, &QAbstractButton::clicked, this, [this] { doneTapped(); });

    const int margin = int(kit::ModalScreen::margin);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(int(kit::ModalScreen::spacing));
    buttons->addWidget(cancel);
    buttons->addWidget(done);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(int(kit::ModalScreen::spacing));
    layout->addWidget(intro);
    // The only widget with a stretch factor, so the drawing takes the spare height while the texts
    // and buttons keep theirs.
    layout->addWidget(m_carView, 1);
    // Has to stay below the car view, because its text tells the customer to tap the car above.
    layout->addWidget(m_requirementLabel);
    layout->addLayout(buttons);
}

// Needs viewDidLoad to have run, since that creates the car view and the label used here. Without
// an area m_closing stays false, so the customer can pick one and confirm again.
void SelectDamageAreaViewController::doneTapped()
{
    if (m_closing)
        return;
    const auto &area = m_carView->selectedArea();
    if (!area) {
        CK_LOG_DEBUG(QStringLiteral("No area selected"));
        m_requirementLabel->setText(QStringLiteral(
            "Valg av område er påkrevd. Velg hvor på kjøretøyet skaden er, ved å trykke på bilen over."));
        m_requirementLabel->show();
        return;
    }
    m_closing = true;
    // Registered before the dismissal starts, so the reporter already has the area when the
    // delegate continues with the event.
    m_reporter.registerOccDamagedCarArea(*area);
    // The completion may run after this controller is gone, so it holds a guarded pointer and its
    // own copy of the event pointer instead of a bare this.
    const QPointer<SelectDamageAreaViewController> self(this);
    const ChatEventPtr event = m_event;
    dismiss(true, [self, event] {
        if (self && self->delegate())
            self->delegate()->modalEventCompleted(*self, event);
    });
}

void SelectDamageAreaViewController::cancelTapped()
{
    if (m_closing)
        return;
    m_closing = true;
    // Unlike the confirmed exit, the delegate hears of a cancel before the dismissal starts, and
    // no event is passed along.
    if (auto *receiver = delegate())
        receiver->modalEventCanceled(*this);
    dismiss(true);
}

} // namespace ck
