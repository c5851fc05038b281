/*
 * Serves a list of workshops to a table, with the row number as the place in m_workshops. After
 * connect the table asks for the number of rows and then for cells, each filled from its workshop
 * and from the report current at that moment.
 */
#include "ClaimKit/ui/car/CarServiceCenterTableViewDataSource.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/kit/CarMetrics.h"
#include "ClaimKit/ui/kit/SVKFFCell.h"
#include "ClaimKit/ui/kit/SVKFFCellDataSource.h"
#include "platform/ui/TableView.h"

#include <platform/core/FatalError.h>

namespace ck {

namespace {
constexpr qreal kEstimatedRowHeight = kit::WorkshopListScreen::estimatedRowHeight;
}

void CarServiceCenterTableViewDataSource::connect(platform::TableView *tableView)
{
    // Cells are asked for as soon as the table has its data source.
    tableView->registerCell<SVKFFCell>();
    tableView->setEstimatedRowHeight(kEstimatedRowHeight);
    tableView->setDataSource(this);
}

std::optional<CIPSVWorkshop> CarServiceCenterTableViewDataSource::workshop(const platform::IndexPath &indexPath) const
{
    // A row outside the list gives no workshop here, whereas the cell method below uses at(),
    // which throws. The section is not looked at.
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= m_workshops.size())
        return std::nullopt;
    return m_workshops[std::size_t(indexPath.row)];
}

int CarServiceCenterTableViewDataSource::tableViewNumberOfRowsInSection(platform::TableView *, int)
{
    return int(m_workshops.size());
}

platform::TableViewCell *CarServiceCenterTableViewDataSource::tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                                                            const platform::IndexPath &indexPath)
{
    const CIPSVWorkshop &shop = m_workshops.at(std::size_t(indexPath.row));
    const auto &report = m_reporter.currentReport();
    // Cells can be made only while a report is under way.
    if (!report)
        platform::fatalError(QStringLiteral("No current report for IncidentReporter"));
    CarReport *car = report->carReport();
    // A report without a car part counts as one that orders no workshop, so its rows show the
    // distance.
    const bool orders = car && car->workshopOrderable();
    auto *cell = tableView->dequeueReusableCell<SVKFFCell>(indexPath);
    cell->setDataSource(std::make_shared<SVKFFCellWorkshopDataSource>(shop.name, shop.address,
                                                                      orders ? shop.phoneNumber : distanceText(shop.distance)));
    return cell;
}

QString CarServiceCenterTableViewDataSource::distanceText(const std::optional<double> &kilometres)
{
    if (!kilometres)
        return QString();
    // 12.34 becomes "12.3" and then "12,3 km". asprintf writes a point whatever the user's locale,
    // so the replacement finds it.
    return QString::asprintf("%.1f", *kilometres).replace(u'.', u',') + QStringLiteral(" km");
}

} // namespace ck
