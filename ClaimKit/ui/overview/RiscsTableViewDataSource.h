#pragma once

#include "ClaimKit/model/FRCFetchable.h"
#include "ClaimKit/model/Risc.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TableView;
}

namespace ck {

class RiscTableViewCellDatasource;
class RiscsTableViewDataSourceDelegate;

// The insurance list's rows: the stored car and travel risks of the context, sorted by product
// risk number, one card each. It refreshes only when told to (after each fetch from the back end)
// and tells its delegate whether the list is empty and which risk was tapped. Main thread only.
class RiscsTableViewDataSource : public FRCFetchable,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
public:
    explicit RiscsTableViewDataSource(ContextPtr managedObjectContext);
    ~RiscsTableViewDataSource() override;

    std::shared_ptr<platform::FetchedResultsController> fetchedResultsController() const override { return m_controller; }
    void setFetchedResultsController(std::shared_ptr<platform::FetchedResultsController> controller) override;
    ContextPtr managedObjectContext() const override { return m_context; }

    // Not owned: the list screen, which owns this data source.
    RiscsTableViewDataSourceDelegate *delegate() const { return m_delegate; }
    void setDelegate(RiscsTableViewDataSourceDelegate *delegate) { m_delegate = delegate; }

    // Fetches again, reports on the rows and reloads the table.
    void reloadData(platform::TableView *tableView);
    // Becomes the table's data source and delegate and sets its row sizes and insets.
    void connectTo(platform::TableView *tableView);

    // The rows, in display order.
    const std::vector<std::shared_ptr<Risc>> &riscs() const { return m_riscs; }

    int tableViewNumberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                           const platform::IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

    // Only car and travel risks that the cards can show: a risk of another kind, or one whose
    // category and kind disagree, gets no row.
    static std::vector<std::shared_ptr<Risc>> removeLegacy(const std::vector<std::shared_ptr<Risc>> &riscs);

    // The card of a risk category's risks, null for a risk it cannot show. Each claim flow's screens
    // register the card of their category (ui/car, ui/travel) when the library loads; a category
    // without one gets no rows. Returns true, for a registration at namespace scope.
    using CardContent = std::function<std::shared_ptr<const RiscTableViewCellDatasource>(const std::shared_ptr<Risc> &risc)>;
    static bool registerCardContent(RiscCategory category, CardContent content);

private:
    std::vector<std::shared_ptr<Risc>> fetch();
    void report(const std::vector<std::shared_ptr<Risc>> &rows);

    ContextPtr m_context;
    std::shared_ptr<platform::FetchedResultsController> m_controller;
    RiscsTableViewDataSourceDelegate *m_delegate = nullptr;
    std::vector<std::shared_ptr<Risc>> m_riscs;
};

} // namespace ck
