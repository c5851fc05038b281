#pragma once

#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/overview/EmptyInsuranceListView.h"
#include "ClaimKit/ui/overview/EmptyInsuranceListViewDelegate.h"
#include "ClaimKit/ui/overview/RiscsTableViewDataSourceDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>

namespace ck {

class IncidentReporter;
class RiscsTableViewDataSource;

// The framework's first screen: one card per car or travel insurance of the customer with its
// open claims, an empty state, and the indicator of the first load. On load it fetches the
// customer, insurances and risks; each time it comes on screen it fetches the claims; after each
// fetch it reloads the cards. A tap on an insurance in force starts a claim for it on the reporter
// it was made with and opens the claim's chat. Main thread only.
class InsuranceListTableViewController : public platform::ViewController,
                                         public RiscsTableViewDataSourceDelegate,
                                         public EmptyInsuranceListViewDelegate {
    Q_OBJECT
public:
    explicit InsuranceListTableViewController(IncidentReporter &reporter, QObject *parent = nullptr);
    ~InsuranceListTableViewController() override;

    // The list screen, titled "Meld skade", whose claims go to `reporter`.
    static std::unique_ptr<InsuranceListTableViewController> instantiatedInsuranceListTableViewController(IncidentReporter &reporter);

    platform::TableView *riscsTableView() const { return m_riscsTableView; }
    EmptyInsuranceListView *emptyInsuranceListView() const { return m_emptyInsuranceListView; }
    SVKFFActivityIndicator *acitvityIndicator() const { return m_acitvityIndicator; }
    RiscsTableViewDataSource *riscsTableViewDataSource() const { return m_riscsTableViewDataSource.get(); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Left bar button actions.
    void logout();
    void dismissInsuranceList();

    // The framework's database is about to be deleted: the screen lets go of its rows and of every
    // stored object, and ignores fetches that are still under way.
    void prepareForDatabaseReset();

    void riscsTableViewDataSourceTappedCellWithRisc(RiscsTableViewDataSource &dataSource,
                                                    const std::shared_ptr<Risc> &risc) override;
    void riscsTableViewDataSourceFetchedEmptyDataSet(RiscsTableViewDataSource &dataSource) override;
    void riscsTableViewDataSourceFetchedNonEmptyDataSet(RiscsTableViewDataSource &dataSource) override;
    void emptyInsuranceListViewTappedBuyInsuranceButton(EmptyInsuranceListView &view) override;

protected:
    void loadView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fetchCustomerData();
    void reloadRows();
    void showAlert(const QString &message);
    void layoutOverlays();

    IncidentReporter &m_reporter; // the claim under way, which the entry hands over
    QPointer<platform::TableView> m_riscsTableView;
    QPointer<EmptyInsuranceListView> m_emptyInsuranceListView;
    QPointer<SVKFFActivityIndicator> m_acitvityIndicator;
    std::unique_ptr<RiscsTableViewDataSource> m_riscsTableViewDataSource;
    bool m_databaseReset = false;
    // Whether the customer's insurances came from the back end on this screen: until then an empty
    // list may only mean that they are unknown, and the empty state's offer is not made.
    bool m_customerFetched = false;
};

} // namespace ck
