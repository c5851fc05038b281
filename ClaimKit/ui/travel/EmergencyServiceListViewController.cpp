/*
 * Runs the modal list of emergency services from loading to the customer's choice. inject() must
 * come before viewDidLoad(), which builds the views and asks the event for its content;
 * showServices() then fills the table and selects the first row, or fail() tells the delegate. A
 * selection only moves the map's pin. The travel report is written when the choose button is
 * tapped, using the row selected at that moment.
 */
#include "ClaimKit/ui/travel/EmergencyServiceListViewController.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/travel/TIIntroChatEventStore.h"
#include "ClaimKit/travel/TravelCardData.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "ClaimKit/ui/travel/TravelAnnotationView.h"
#include "platform/core/FatalError.h"
#include "platform/maps/PointAnnotation.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace ck {

EmergencyServiceListViewController::EmergencyServiceListViewController(IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_reporter(reporter) {}

void EmergencyServiceListViewController::inject(const ChatEventPtr &event)
{
    // The screen keeps its own clone, so the delegate later gets that clone and not the object
    // passed in. A null event is kept as null and stops viewDidLoad().
    m_event = event ? event->clone() : nullptr;
}

QString EmergencyServiceListViewController::headerText(const ProviderType &type)
{
    return capitalizedWords(type.displayName(true)) + QStringLiteral(" i nærheten");
}

const std::shared_ptr<platform::UserLocation> &EmergencyServiceListViewController::userLocation() const
{
    // The map exists only after buildViews(), so this must not be called before the view has
    // loaded.
    return m_mapView->userLocation();
}

void EmergencyServiceListViewController::buildViews()
{
    QWidget *root = view();
    root->setObjectName(QStringLiteral("emergencyServiceListView"));
    setBackgroundColor(root, SVKFFColor::white());
    m_mapView = new platform::MapView(root);
    m_mapView->setObjectName(QStringLiteral("mapView"));
    m_mapView->setFixedHeight(int(Config::Constants::mapViewHeight));
    m_mapView->setShowsUserLocation(true);
    m_topLabel = new platform::Label(root);
    m_topLabel->setObjectName(QStringLiteral("topLabel"));
    m_topLabel->setFont(SVKFFFont::Bold.font(Config::Constants::topLabelSize));
    m_tableView = new platform::TableView(root);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_chooseButton = new SVKFFPrimaryButton(QStringLiteral("Velg"), root);
    m_chooseButton->setObjectName(QStringLiteral("chooseButton"));
    QObject::connect(m_chooseButton, &QAbstractButton::clicked, this, [this] { chooseServiceTapped(); });
    m_dismissButton = new SVKFFPrimaryButton(QStringLiteral("Lukk"), root);
    m_dismissButton->setObjectName(QStringLiteral("dismissButton"));
    QObject::connect(m_dismissButton, &QAbstractButton::clicked, this, [this] { dismissButtonTapped(); });

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mapView);
    auto *list = new QVBoxLayout;
    const int margin = int(kit::ModalScreen::margin);
    list->setContentsMargins(margin, margin, margin, margin);
    list->setSpacing(int(kit::ModalScreen::spacing));
    list->addWidget(m_topLabel);
    // The busy indicator stands over the list while the services are on their way.
    auto *listArea = new QGridLayout;
    // Table and indicator share grid cell (0, 0), which lets them overlap; the indicator is
    // created later and so is stacked above the table.
    listArea->addWidget(m_tableView, 0, 0);
    m_acitvityIndicator = new SVKFFActivityIndicator(root);
    m_acitvityIndicator->setObjectName(QStringLiteral("acitvityIndicator"));
    listArea->addWidget(m_acitvityIndicator, 0, 0, Qt::AlignCenter);
    list->addLayout(listArea, 1);
    list->addWidget(m_chooseButton);
    list->addWidget(m_dismissButton);
    layout->addLayout(list, 1);
}

void EmergencyServiceListViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    // The views must exist before the delegates are set and before the content arrives, since the
    // lines below use them directly.
    buildViews();
    m_tableView->setDelegate(this);
    m_mapView->setDelegate(this);
    if (!m_event)
        platform::fatalError(QStringLiteral("No event injected to work with"));
    // The list's provider answers on the main thread, from the travel report: at once today, so
    // the indicator shows only if that ever takes time.
    QPointer<EmergencyServiceListViewController> self(this);
    // Started before the fetch because the answer may come within the call itself; started
    // afterwards, the indicator would never be stopped.
    m_acitvityIndicator->startAnimating();
    m_event->fetchEmbedableContent([self](EmbedableContentPtr content, OptionalError error) {
        // The screen may be gone by the time the answer comes; the guarded pointer is then null
        // and the answer is dropped.
        if (!self)
            return;
        self->m_acitvityIndicator->stopAnimating();
        self->showServices(content, error);
    });
}

void EmergencyServiceListViewController::showServices(const EmbedableContentPtr &content, const OptionalError &error)
{
    if (error) {
        fail(error);
        return;
    }
    // Three things can be absent: the content, its travel card and the card's list of services.
    // Each of them leaves services null and ends in the failure below. A list that is present but
    // empty is no failure.
    const TravelCardData *card = content ? content->travelCardData() : nullptr;
    const std::vector<TIEmergencyService> *services = card && card->emergencyServices ? &*card->emergencyServices : nullptr;
    if (!services) {
        CK_LOG_ERROR(QStringLiteral("Unexpected content type"));
        // Without an error of its own to pass on, fail() reports failedToProvideContent.
        fail(std::nullopt);
        return;
    }
    const auto report = travelReportOf(m_reporter.currentReport());
    // The header needs the kind of service, so it is checked before the table is touched; a
    // failure here leaves list and header unfilled.
    if (!report || !report->selectedEmergencyServiceType) {
        fail(std::nullopt);
        return;
    }
    m_tableViewDataSource = std::make_unique<EmergencyServiceListTableViewDataSource>(*services);
    m_tableViewDataSource->connect(m_tableView);
    // The reload comes before the selection, which asks the table for its row count and needs the
    // new rows to be there.
    m_tableView->reloadData();
    setFirstServiceCenterSelected();
    m_topLabel->setText(headerText(*report->selectedEmergencyServiceType));
}

void EmergencyServiceListViewController::fail(OptionalError error)
{
    // Without a delegate the failure goes unreported. The screen does not dismiss itself here in
    // either case.
    ModalEventViewControllerTypeDelegate *receiver = delegate();
    if (!receiver)
        return;
    receiver->modalEventFailed(*this, m_event, error ? *error : AnyError(EmbedableContentProviderError::failedToProvideContent(
                                                                   QStringLiteral("No emergency services to list"))));
}

void EmergencyServiceListViewController::setFirstServiceCenterSelected()
{
    // An empty list leaves nothing selected and no pin on the map, while the header is still set.
    if (m_tableView->numberOfRowsInSection(0) < 1)
        return;
    const auto first = platform::IndexPath::forRow(0);
    m_tableView->selectRow(first, true, platform::TableView::ScrollPosition::None);
    // Called directly so that the first service gets its pin without relying on selectRow() to
    // notify the delegate.
    tableViewDidSelectRowAtIndexPath(m_tableView, first);
}

void EmergencyServiceListViewController::tableViewDidSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &indexPath)
{
    // A tap before the services have arrived, or an index outside the list, leaves the map as it
    // is.
    const auto service = m_tableViewDataSource ? m_tableViewDataSource->emergencyService(indexPath) : std::nullopt;
    if (!service)
        return;
    // The former pin goes first, so that only the selected service is marked.
    m_mapView->removeAllAnnotations();
    m_mapView->showAnnotations({std::make_shared<platform::PointAnnotation>(service->coordinate())}, true);
}

std::unique_ptr<platform::AnnotationView>
EmergencyServiceListViewController::viewForAnnotation(platform::MapView &map, const std::shared_ptr<platform::MapAnnotation> &annotation)
{
    // Only point annotations, the kind used for the service pins, get the travel view; for others
    // this returns null.
    if (!std::dynamic_pointer_cast<platform::PointAnnotation>(annotation))
        return nullptr;
    if (auto reused = map.dequeueReusableAnnotationView(TravelAnnotationView::reuseIdentifier)) {
        // A reused view may still carry the annotation it last showed, so it is given the new one.
        reused->setAnnotation(annotation);
        reused->setCanShowCallout(true);
        return reused;
    }
    return std::make_unique<TravelAnnotationView>(annotation, TravelAnnotationView::reuseIdentifier);
}

void EmergencyServiceListViewController::chooseServiceTapped()
{
    if (!m_event)
        platform::fatalError(QStringLiteral("No event injected to work with"));
    // A missing report is fatal here, whereas showServices() treats it as a failure to report.
    const auto report = travelReportOf(m_reporter.currentReport());
    if (!report)
        platform::fatalError(QStringLiteral("No TIGenericReport Report to work with"));
    // With no row selected the report keeps the service it had, and the event still completes.
    if (const auto selected = m_tableView->indexPathForSelectedRow(); selected && m_tableViewDataSource) {
        if (const auto service = m_tableViewDataSource->emergencyService(*selected))
            report->selectedEmergencyService = *service;
    }
    // The delegate is told after the report is written, so that the chat goes on with the new
    // choice in place.
    if (ModalEventViewControllerTypeDelegate *receiver = delegate())
        receiver->modalEventCompleted(*this, m_event);
    dismiss(true);
}

void EmergencyServiceListViewController::dismissButtonTapped()
{
    // Closing leaves the report untouched, so a row that was merely selected has no effect on the
    // claim.
    if (ModalEventViewControllerTypeDelegate *receiver = delegate())
        receiver->modalEventCanceled(*this);
    dismiss(true);
}

} // namespace ck
