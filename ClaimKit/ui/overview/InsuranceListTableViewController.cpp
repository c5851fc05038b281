/*
 * Runs the list of insurances from which the customer starts a claim. The rows come from the local
 * store through a data source, while two fetches refresh that store: customer and insurances once
 * when the view loads, claims each time the screen appears. Their completions return to the main
 * thread and end in reloadRows(). The data source reports back whether the set was empty, which
 * shows or hides the empty state, and which row was tapped, which opens the chat. After
 * prepareForDatabaseReset() the screen no longer reads the store.
 */
#include "ClaimKit/ui/overview/InsuranceListTableViewController.h"

#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/NetworkManager.h"
#include "ClaimKit/fetch/DemoDataImports.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Risc.h"
#include "ClaimKit/ui/chat/ChatViewController.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "ClaimKit/ui/overview/CardStyle.h"
#include "ClaimKit/ui/overview/EmptyInsuranceListView.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"
#include "ClaimKit/ui/overview/RiscsTableViewDataSource.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Alert.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace ck {

namespace {

using Metrics = kit::InsuranceList;

// Above the first card: what the list is for. The table's top inset hides the header's first
// points, as the list has always been laid out.
QWidget *makeTableHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("insuranceListHeader"));
    auto *layout = new QVBoxLayout(header);
    // The negated top inset becomes the margin, so the intro text starts below the part of the
    // header that the inset hides.
    layout->setContentsMargins(kit::InsuranceCard::outerMargin, int(-kit::InsuranceCard::contentInsetTop),
                               kit::InsuranceCard::outerMargin, 0);
    layout->addWidget(cardstyle::label(header, QStringLiteral("insuranceListIntro"), SVKFFFont::Regular,
                                       kit::InsuranceList::emptyTextSize,
                                       QStringLiteral("Velg forsikringen du vil melde skade på.")));
    // The header gets its size here, width included, before the table receives it.
    header->resize(platform::Window::kWidth, Metrics::headerHeight);
    return header;
}

} // namespace

InsuranceListTableViewController::InsuranceListTableViewController(IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_reporter(reporter)
{
}

// Members are destroyed only after this body has run, so the data source still exists while the
// table is deleted. Without the explicit delete it would be gone first. If the view was never
// loaded, the delete does nothing.
InsuranceListTableViewController::~InsuranceListTableViewController()
{
    // The table goes first: it asks its data source while it is taken down.
    delete viewIfLoaded();
}

std::unique_ptr<InsuranceListTableViewController>
InsuranceListTableViewController::instantiatedInsuranceListTableViewController(IncidentReporter &reporter)
{
    auto list = std::make_unique<InsuranceListTableViewController>(reporter);
    list->setTitle(QStringLiteral("Meld skade"));
    return list;
}

void InsuranceListTableViewController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("InsuranceListView"));
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, SVKFFColor::offWhite());
    view->setPalette(palette);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_riscsTableView = new platform::TableView(view);
    m_riscsTableView->setObjectName(QStringLiteral("riscsTableView"));
    setBackgroundColor(m_riscsTableView, SVKFFColor::offWhite());
    m_riscsTableView->setTableHeaderView(makeTableHeader());
    layout->addWidget(m_riscsTableView);
    // The empty state and the indicator are children of the view but not in its layout, as they
    // lie over the table; layoutOverlays() places them.
    m_emptyInsuranceListView = new EmptyInsuranceListView(view);
    m_acitvityIndicator = new SVKFFActivityIndicator(view);
    m_acitvityIndicator->setObjectName(QStringLiteral("acitvityIndicator"));
    // The controller is not a widget and gets no resize events of its own, so it watches those of
    // its view.
    view->installEventFilter(this);
    setView(view);
}

bool InsuranceListTableViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only observes the resize; the event goes on to the base class and is not swallowed.
    if (watched == viewIfLoaded() && event->type() == QEvent::Resize)
        layoutOverlays();
    return platform::ViewController::eventFilter(watched, event);
}

void InsuranceListTableViewController::layoutOverlays()
{
    QWidget *view = viewIfLoaded();
    if (!view)
        return;
    m_emptyInsuranceListView->setGeometry(view->rect());
    m_emptyInsuranceListView->raise();
    // Subtracting the indicator's own centre turns a centre point into a top left corner. In a
    // view 400 wide with an indicator 40 wide, the centres are 199 and 19, so it is moved to x
    // 180.
    m_acitvityIndicator->move(view->rect().center() - m_acitvityIndicator->rect().center());
    // Raised after the empty state, so that the indicator stays on top of it.
    m_acitvityIndicator->raise();
}

void InsuranceListTableViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    // Stays hidden until the data source reports an empty set after a successful customer fetch.
    m_emptyInsuranceListView->hide();
    // Screens pushed from the list show a back arrow without a title (an empty title would fall
    // back to this screen's).
    navigationItem()->setBackButtonTitle(QStringLiteral(" "));
    // Without a host, or when the host names no type, the bar gets no left button.
    const auto host = frameworkDelegate();
    const auto buttonType = host ? host->insuranceListLeftBarButtonType() : std::nullopt;
    if (buttonType == InsuranceListLeftBarButtonType::LogoutButton) {
        navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(QStringLiteral("Logg ut"), [this] { logout(); }));
    } else if (buttonType == InsuranceListLeftBarButtonType::DismissButton) {
        navigationItem()->setLeftBarButtonItem(
            new platform::BarButtonItem(QStringLiteral("Lukk"), [this] { dismissInsuranceList(); }));
    }
    m_emptyInsuranceListView->setDelegate(this);
    const ContextPtr context = DataManager::sharedManager().managedObjectContext();
    m_riscsTableViewDataSource = std::make_unique<RiscsTableViewDataSource>(context);
    m_riscsTableViewDataSource->connectTo(m_riscsTableView);
    m_riscsTableViewDataSource->setDelegate(this);
    layoutOverlays();
    // The indicator shows only when no insurance is stored yet. Otherwise the stored rows are
    // there to look at while the fetch refreshes them.
    if (!Risc::fetchSingle(context))
        m_acitvityIndicator->startAnimating();
    fetchCustomerData();
}

void InsuranceListTableViewController::fetchCustomerData()
{
    // The fetches complete on whichever thread finished them; the screen, which may have gone by
    // then, is updated on the main thread.
    const QPointer<InsuranceListTableViewController> self(this);
    NetworkManager::fetchCustomerAndInsurances([self](bool, const std::optional<RequestError> &error) {
        platform::MainQueue::async(self, [self, error] {
            // Comes before the checks, so the indicator also stops after a failure or a database
            // reset.
            self->m_acitvityIndicator->stopAnimating();
            if (self->m_databaseReset)
                return;
            if (!error) {
                // Has to be set before the reload: the data source may answer it with an empty
                // set, and that answer is ignored while the flag is false.
                self->m_customerFetched = true;
                self->reloadRows();
                return;
            }
            CK_LOG_ERROR_IN("fetchCustomerData()", error->description());
            // The customer the list was opened for has signed out: the host takes the list down.
            if (error->kind() == RequestError::Kind::SessionEnded)
                return;
            self->showAlert(QStringLiteral("Noe galt skjedde når vi skulle hente forsikringene dine."));
        });
    });
}

// Fetching here rather than in viewDidLoad() also refreshes the claims when the customer comes
// back from the chat.
void InsuranceListTableViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    const QPointer<InsuranceListTableViewController> self(this);
    // Shared by both branches. The result is not looked at: after a failed fetch the rows are
    // simply reloaded from what is stored, without an alert.
    auto reload = [self] {
        platform::MainQueue::async(self, [self] { self->reloadRows(); });
    };
    const auto host = frameworkDelegate();
    // Demo claims are used in demo mode and also when there is no host to ask.
    if (host && !host->isDemo()) {
        NetworkManager::fetchClaims([reload](bool, const std::optional<RequestError> &) { reload(); });
    } else {
        DemoDataImports::mockFetchedClaims([reload](const JSONResult &) { reload(); });
    }
}

void InsuranceListTableViewController::reloadRows()
{
    // Late completions can arrive after a reset or when the table is gone; both end here without
    // effect.
    if (m_databaseReset || !m_riscsTableViewDataSource || !m_riscsTableView)
        return;
    m_riscsTableViewDataSource->reloadData(m_riscsTableView);
}

// Cuts the screen off from the store before the database is reset. The flag goes first, so that
// fetches still under way change nothing when they complete. The table is then detached and
// reloaded, which empties it, and the data source is destroyed last, when the table no longer
// points to it.
void InsuranceListTableViewController::prepareForDatabaseReset()
{
    m_databaseReset = true;
    if (m_riscsTableView) {
        m_riscsTableView->setDataSource(nullptr);
        m_riscsTableView->setDelegate(nullptr);
        m_riscsTableView->reloadData();
    }
    m_riscsTableViewDataSource.reset();
}

void InsuranceListTableViewController::showAlert(const QString &message)
{
    platform::Alert alert(QStringLiteral("Beklager"), message);
    alert.addAction({QStringLiteral("OK"), platform::Alert::ActionStyle::Default, {}});
    alert.present(view());
}

// The screen does not close itself; taking it down after the logout is left to the host.
void InsuranceListTableViewController::logout()
{
    if (const auto host = frameworkDelegate())
        host->handleLogout();
}

void InsuranceListTableViewController::dismissInsuranceList()
{
    // The callback captures nothing, so it can run after this screen has been destroyed. The host
    // is told only when the dismissal calls back, and is looked up at that time.
    dismiss(true, [] {
        if (const auto host = frameworkDelegate())
            host->insuranceListWasDismissed();
    });
}

void InsuranceListTableViewController::riscsTableViewDataSourceTappedCellWithRisc(RiscsTableViewDataSource &,
                                                                                 const std::shared_ptr<Risc> &risc)
{
    // Checked before a chat or an event store is set up, so a refused insurance leaves nothing
    // behind but the alert.
    if (!risc->canReportIncidentForRisc()) {
        showAlert(QStringLiteral("Det er dessverre ikke mulig å melde skade for denne forsikringen."));
        return;
    }
    auto chat = std::make_unique<ChatViewController>(m_reporter);
    // The chat gets its insurance and events before it is pushed, because pushing may load its
    // view.
    chat->prepare(risc, ChatEventStoreController::eventStore(risc, m_reporter));
    // The push takes ownership of the chat. Without a navigation controller the unique_ptr deletes
    // it again and the list stays.
    if (platform::NavigationController *navigation = navigationController())
        navigation->pushViewController(std::move(chat), true);
}

void InsuranceListTableViewController::riscsTableViewDataSourceFetchedEmptyDataSet(RiscsTableViewDataSource &)
{
    // Before a successful customer fetch (still under way, or failed) nothing says that the
    // customer has no insurances: the list stays empty without the offer.
    if (!m_customerFetched)
        return;
    m_emptyInsuranceListView->show();
    m_emptyInsuranceListView->raise();
}

void InsuranceListTableViewController::riscsTableViewDataSourceFetchedNonEmptyDataSet(RiscsTableViewDataSource &)
{
    // Needs no check of the customer fetch: a stored insurance is reason enough to show the table.
    m_emptyInsuranceListView->hide();
}

void InsuranceListTableViewController::emptyInsuranceListViewTappedBuyInsuranceButton(EmptyInsuranceListView &)
{
    // The host opens the page; without a host the tap has no effect.
    if (const auto host = frameworkDelegate())
        host->open(FrameworkConfig::SolvarkinWebPageURLS::carInsuranceWebPage());
}

} // namespace ck
