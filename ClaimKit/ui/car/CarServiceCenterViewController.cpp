/*
 * Lets the customer pick a workshop from a list below a map. viewDidLoad builds the views and asks
 * the provider of the injected event for the workshops, so inject has to come first. The answer is
 * passed to the main queue, where showWorkshops fills the table, selects the first row and pins it
 * on the map. Tapping a row only moves the pin; the choose button reads the table's selection,
 * writes that workshop to the current report and completes the event, and the close button cancels
 * it. Both buttons share m_closing, so only the first that closes the screen counts.
 */
#include "ClaimKit/ui/car/CarServiceCenterViewController.h"

#include "ClaimKit/car/CIPSVWorkshopOrdering.h"
#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/ui/car/CarServiceCenterTableViewDataSource.h"
#include "ClaimKit/ui/car/WorkshopAnnotation.h"
#include "ClaimKit/ui/car/WorkshopAnnotationView.h"
#include "ClaimKit/ui/kit/CarMetrics.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

#include <platform/core/FatalError.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ck {

namespace {

constexpr int kMapHeight = kit::WorkshopListScreen::mapHeight;

// The list screen's failure when its event brings no list of workshops.
struct UnexpectedContentType {
    QString description() const { return QStringLiteral("Unexpected content type"); }
};

// Supplies the map's pin views. It has no state of its own, so one instance can serve the map of
// each screen.
class WorkshopPins final : public platform::MapView::Delegate {
public:
    std::unique_ptr<platform::AnnotationView> viewForAnnotation(platform::MapView &map,
                                                                const std::shared_ptr<platform::MapAnnotation> &annotation) override
    {
        auto view = map.dequeueReusableAnnotationView(WorkshopAnnotationView::reuseIdentifier);
        if (!view)
            return std::make_unique<WorkshopAnnotationView>(annotation);
        // A reused view still carries the annotation it showed before.
        view->setAnnotation(annotation);
        return view;
    }
};

WorkshopPins &workshopPins()
{
    // Static, so the delegate pointer given to a map stays good after the controller that set it
    // is gone.
    static WorkshopPins pins;
    return pins;
}

} // namespace

CarServiceCenterViewController::CarServiceCenterViewController(IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_reporter(reporter)
{
    setTitle(QStringLiteral("Velg verksted"));
}

CarServiceCenterViewController::~CarServiceCenterViewController()
{
    // The table is unhooked here, before the members and with them m_dataSource are destroyed, so
    // it cannot call back into either object. There is no table when the view was never loaded.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void CarServiceCenterViewController::inject(const ChatEventPtr &event)
{
    // A null event is kept as null: viewDidLoad then only logs it and requests nothing, and
    // choosing a workshop ends in a fatal error.
    m_event = event ? event->clone() : nullptr;
}

void CarServiceCenterViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("carServiceCenterView"));
    setBackgroundColor(root, SVKFFColor::white());
    m_mapView = new platform::MapView(root);
    m_mapView->setObjectName(QStringLiteral("mapView"));
    m_mapView->setFixedHeight(kMapHeight);
    m_mapView->setDelegate(&workshopPins());
    m_mapView->setShowsUserLocation(true);
    m_tableView = new platform::TableView(root);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setDelegate(this);
    m_emptyLabel = new platform::Label(QStringLiteral("Fant ingen verksteder å vise."), root);
    m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    m_emptyLabel->setTextAlignment(Qt::AlignCenter);
    m_emptyLabel->hide();
    m_chooseButton = new SVKFFPrimaryButton(QStringLiteral("Velg verksted"), root);
    m_chooseButton->setObjectName(QStringLiteral("chooseWorkshopButton"));
    connect(m_chooseButton, &QAbstractButton::clicked, this, [this] { chooseWorkhopTapped(); });
    auto *close = new SVKFFPrimaryButton(QStringLiteral("Lukk"), root);
    close->setObjectName(QStringLiteral("dismissButton"));
    connect(close, &QAbstractButton::clicked, this, [this] { dismissButtonTapped(); });

    auto *buttons = new QHBoxLayout;
    const int margin = int(kit::ModalScreen::margin);
    buttons->setContentsMargins(margin, margin, margin, margin);
    buttons->setSpacing(int(kit::ModalScreen::spacing));
    buttons->addWidget(close);
    buttons->addWidget(m_chooseButton);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The busy indicator stands over the list while the workshops are on their way.
    auto *list = new QGridLayout;
    // The table, the label and the indicator share one grid cell and overlap; showWorkshops
    // decides whether the table or the label is seen.
    list->addWidget(m_tableView, 0, 0);
    list->addWidget(m_emptyLabel, 0, 0);
    // Created after the table and the label, because Qt draws later siblings on top.
    m_acitvityIndicator = new SVKFFActivityIndicator(root);
    m_acitvityIndicator->setObjectName(QStringLiteral("acitvityIndicator"));
    list->addWidget(m_acitvityIndicator, 0, 0, Qt::AlignCenter);
    layout->addWidget(m_mapView);
    layout->addLayout(list, 1);
    layout->addLayout(buttons);

    // Without a provider the indicator is not started and the table stays without rows. The
    // buttons are already connected, so the screen can still be closed.
    if (!m_event || !m_event->embedableContentProvider) {
        CK_LOG_ERROR(QStringLiteral("Unexpected content type"));
        return;
    }
    const QPointer<CarServiceCenterViewController> self(this);
    // Started before the request, so that even a provider that answers at once finds it running
    // when it is stopped.
    m_acitvityIndicator->startAnimating();
    m_event->embedableContentProvider->prepareContent([self](EmbedableContentPtr content, OptionalError error) {
        // Providers may answer on any thread; the screen is touched on the main one.
        platform::MainQueue::async(self, [self, content, error] {
            self->m_acitvityIndicator->stopAnimating();
            // The indicator has stopped by now whatever the outcome. On an error the delegate gets
            // the event and the error, and this controller does not dismiss itself.
            if (error) {
                if (auto *receiver = self->delegate())
                    receiver->modalEventFailed(*self, self->m_event, *error);
                return;
            }
            self->showWorkshops(content);
        });
    });
}

void CarServiceCenterViewController::showWorkshops(const EmbedableContentPtr &content)
{
    const CarCardData *card = content ? content->carCardData() : nullptr;
    // Missing content, content of another kind and a card without a list all end as null and are
    // reported as one failure. An empty list is not a failure: it gives a valid pointer and leads
    // to the empty label. The pointer is good only while `content` is held.
    const std::vector<CIPSVWorkshop> *workshops = card && card->workshops ? &*card->workshops : nullptr;
    if (!workshops) {
        CK_LOG_ERROR(QStringLiteral("Unexpected content type"));
        if (auto *receiver = delegate())
            receiver->modalEventFailed(*this, m_event, UnexpectedContentType{});
        return;
    }
    // The data source takes a copy of the list, so the rows outlast `content`. It is connected and
    // the table reloaded before the first row is selected, since that row has to exist by then.
    m_dataSource = std::make_unique<CarServiceCenterTableViewDataSource>(*workshops, m_reporter);
    m_dataSource->connect(m_tableView);
    m_tableView->reloadData();
    m_emptyLabel->setVisible(workshops->empty());
    m_tableView->setVisible(!workshops->empty());
    setFirstServiceCenterSelected();
}

void CarServiceCenterViewController::setFirstServiceCenterSelected()
{
    // With an empty list nothing is selected and no pin is set.
    if (!m_dataSource || m_dataSource->workshops().empty())
        return;
    const auto first = platform::IndexPath::forRow(0);
    m_tableView->selectRow(first, false, platform::TableView::ScrollPosition::None);
    // The first pin appears without animation; one that follows a row tap is animated.
    showPin(first, false);
}

void CarServiceCenterViewController::tableViewDidSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &indexPath)
{
    showPin(indexPath, true);
}

void CarServiceCenterViewController::showPin(const platform::IndexPath &indexPath, bool animated)
{
    const auto workshop = m_dataSource ? m_dataSource->workshop(indexPath) : std::nullopt;
    auto pin = workshop ? WorkshopAnnotation::make(*workshop) : nullptr;
    // A workshop without a position leaves the last pin where it was.
    if (!pin)
        return;
    // The old pin goes only once there is a new one to put in its place, so the map shows one
    // workshop at a time.
    m_mapView->removeAllAnnotations();
    m_mapView->showAnnotations({pin}, animated);
}

void CarServiceCenterViewController::chooseWorkhopTapped()
{
    if (m_closing)
        return;
    if (!m_event)
        platform::fatalError(QStringLiteral("No event injected to work with"));
    // Choosing needs a car report that can order a workshop. A null from either step ends in the
    // fatal error below, before anything is registered or the screen starts to close.
    CarReport *car = carReportOf(m_reporter.currentReport().get());
    CIPSVWorkshopOrderable *report = car ? car->workshopOrderable() : nullptr;
    if (!report)
        platform::fatalError(QStringLiteral("No CIPSVWorkshopOrderable Report to work with"));
    // The table's selection is the only record of the choice. No selected row, or no data source
    // yet, gives no workshop.
    const auto selected = m_tableView->indexPathForSelectedRow();
    const auto workshop = selected && m_dataSource ? m_dataSource->workshop(*selected) : std::nullopt;
    // An empty list has nothing to choose: the chat goes on with the workshop the case offered.
    if (workshop)
        CIPSVWorkshopOrdering::registerWorkshop(*report, *workshop);
    // The workshop is in the report by now, so the delegate finds it there. The flag is set before
    // the delegate is called, so that a tap during the dismissal registers nothing more.
    m_closing = true;
    if (auto *receiver = delegate())
        receiver->modalEventCompleted(*this, m_event);
    dismiss(true);
}

void CarServiceCenterViewController::dismissButtonTapped()
{
    if (m_closing)
        return;
    // Selecting rows has only moved the pin, so cancelling leaves the report as it was.
    m_closing = true;
    if (auto *receiver = delegate())
        receiver->modalEventCanceled(*this);
    dismiss(true);
}

} // namespace ck
