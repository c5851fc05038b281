/*
 * Turns the stored risks into table rows. A fetch reads them through the fetched results
 * controller, and a filter keeps those for which a registered card content can be made. The kept
 * risks stay in m_riscs, which answers the table's questions about count, cells and taps until the
 * next reload. Card contents are registered per category in one map shared by all instances, and
 * have to be there before a fetch is filtered.
 */
#include "ClaimKit/ui/overview/RiscsTableViewDataSource.h"

#include "ClaimKit/ui/overview/OverviewMetrics.h"
#include "ClaimKit/ui/overview/RiscTableViewCell.h"
#include "ClaimKit/ui/overview/RiscsTableViewDataSourceDelegate.h"
#include "platform/ui/TableView.h"

#include <map>

namespace ck {

namespace {

// The map is a local static, created on first use, so registrations run by static initialisers in
// other source files work whatever order those files are initialised in.
std::map<RiscCategory, RiscsTableViewDataSource::CardContent> &cardContents()
{
    static std::map<RiscCategory, RiscsTableViewDataSource::CardContent> registered;
    return registered;
}

// The card content for a risk whose category and kind agree; none otherwise.
std::shared_ptr<const RiscTableViewCellDatasource> contentFor(const std::shared_ptr<Risc> &risc)
{
    const auto category = risc->category();
    const auto found = category ? cardContents().find(*category) : cardContents().end();
    // The registered function may itself return null for a risk it cannot show, so callers get
    // null both for that and for an unregistered category.
    return found == cardContents().end() ? nullptr : found->second(risc);
}
} // namespace

bool RiscsTableViewDataSource::registerCardContent(RiscCategory category, CardContent content)
{
    // A second registration for the same category replaces the first.
    cardContents()[category] = std::move(content);
    return true;
}

RiscsTableViewDataSource::RiscsTableViewDataSource(ContextPtr managedObjectContext)
    : m_context(std::move(managedObjectContext))
{
    // The first rows are loaded without a report, as no delegate can be set yet.
    m_riscs = removeLegacy(fetch());
}

RiscsTableViewDataSource::~RiscsTableViewDataSource()
{
    // The controller is shared and may outlive this object, so it must not keep a pointer to it.
    if (m_controller)
        m_controller->setDelegate(nullptr);
}

void RiscsTableViewDataSource::setFetchedResultsController(std::shared_ptr<platform::FetchedResultsController> controller)
{
    // The old controller is detached before it is let go, because another owner could keep it
    // alive and it would go on notifying this object.
    if (m_controller)
        m_controller->setDelegate(nullptr);
    m_controller = std::move(controller);
}

std::vector<std::shared_ptr<Risc>> RiscsTableViewDataSource::fetch()
{
    initializeFRCAndPerformFetchForEntity<Risc>();
    std::vector<std::shared_ptr<Risc>> rows;
    for (const auto &object : m_controller->fetchedObjects()) {
        auto risc = std::dynamic_pointer_cast<Risc>(object);
        // One object of another type discards the whole result, so callers get either all rows or
        // none.
        if (!risc)
            return {};
        rows.push_back(std::move(risc));
    }
    return rows;
}

std::vector<std::shared_ptr<Risc>> RiscsTableViewDataSource::removeLegacy(const std::vector<std::shared_ptr<Risc>> &riscs)
{
    std::vector<std::shared_ptr<Risc>> kept;
    for (const auto &risc : riscs)
        if (contentFor(risc))
            kept.push_back(risc);
    return kept;
}

void RiscsTableViewDataSource::report(const std::vector<std::shared_ptr<Risc>> &rows)
{
    if (!m_delegate)
        return;
    if (rows.empty())
        m_delegate->riscsTableViewDataSourceFetchedEmptyDataSet(*this);
    else
        m_delegate->riscsTableViewDataSourceFetchedNonEmptyDataSet(*this);
}

void RiscsTableViewDataSource::reloadData(platform::TableView *tableView)
{
    // Order matters: m_riscs must hold the new rows before the table reloads, since the table then
    // asks for counts and cells. If three risks are fetched and none has a card, the delegate
    // hears "non-empty" first and "empty" last, so the last report stands.
    const auto fetched = fetch();
    report(fetched);
    m_riscs = removeLegacy(fetched);
    // The second report describes what the table shows.
    report(m_riscs);
    tableView->reloadData();
}

void RiscsTableViewDataSource::connectTo(platform::TableView *tableView)
{
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    tableView->setEstimatedRowHeight(kit::InsuranceCard::estimatedRowHeight);
    tableView->setRowHeight(platform::TableView::automaticDimension);
    tableView->setContentInset(QMarginsF(0, kit::InsuranceCard::contentInsetTop, 0, 0));
    // The cell type must be registered before the table asks for a row, because cells are dequeued
    // by this type.
    tableView->registerCell<RiscTableViewCell>();
}

int RiscsTableViewDataSource::tableViewNumberOfRowsInSection(platform::TableView *, int)
{
    return int(m_riscs.size());
}

platform::TableViewCell *RiscsTableViewDataSource::tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                                                 const platform::IndexPath &indexPath)
{
    auto *cell = tableView->dequeueReusableCell<RiscTableViewCell>(indexPath);
    // The content is made anew from the risk each time a cell is filled. An index outside the rows
    // makes at() throw.
    cell->setDataSource(contentFor(m_riscs.at(std::size_t(indexPath.row))));
    return cell;
}

qreal RiscsTableViewDataSource::tableViewHeightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &)
{
    return platform::TableView::automaticDimension;
}

void RiscsTableViewDataSource::tableViewDidSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &indexPath)
{
    // A tap whose index no longer matches a row is ignored.
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= m_riscs.size())
        return;
    if (m_delegate)
        m_delegate->riscsTableViewDataSourceTappedCellWithRisc(*this, m_riscs[std::size_t(indexPath.row)]);
}

} // namespace ck
