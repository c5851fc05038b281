/*
 * Feeds a table from a list of services fixed at construction. connect() ties the table to this
 * object, after which the table asks for the row count and the cells; the same list answers
 * emergencyService(), so a selected index path leads back to the service shown in that row.
 */
#include "ClaimKit/ui/travel/EmergencyServiceListTableViewDataSource.h"

#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/travel/EmergencyServiceDistance.h"
#include "ClaimKit/ui/kit/SVKFFCell.h"
#include "platform/ui/TableView.h"

namespace ck {

EmergencyServiceListTableViewDataSource::EmergencyServiceListTableViewDataSource(std::vector<TIEmergencyService> emergencyServices)
    : m_emergencyServices(std::move(emergencyServices))
{
}

void EmergencyServiceListTableViewDataSource::connect(platform::TableView *tableView)
{
    tableView->setDataSource(this);
    tableView->registerCell<SVKFFCell>();
    tableView->setRowHeight(platform::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(estimatedRowHeight);
}

std::optional<TIEmergencyService> EmergencyServiceListTableViewDataSource::emergencyService(const platform::IndexPath &indexPath) const
{
    // With three services, rows 0 to 2 pass, while -1 and 3 give nullopt.
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= m_emergencyServices.size())
        return std::nullopt;
    return m_emergencyServices[std::size_t(indexPath.row)];
}

int EmergencyServiceListTableViewDataSource::tableViewNumberOfRowsInSection(platform::TableView *, int)
{
    // The section is ignored: the list is meant for a table with one section.
    return int(m_emergencyServices.size());
}

QString EmergencyServiceListTableViewDataSource::distanceText(const TIEmergencyService &service)
{
    const auto from = LocationManager::sharedManager().userLocationCoordinate();
    // The position is read anew on every call, so rows made later can show another distance than
    // earlier ones.
    return from ? emergencyservicedistance::listText(service.distanceInMetres(*from)) : QString();
}

platform::TableViewCell *EmergencyServiceListTableViewDataSource::tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                                                                const platform::IndexPath &indexPath)
{
    auto *cell = tableView->dequeueReusableCell<SVKFFCell>(indexPath);
    // Unlike emergencyService(), at() throws for a row outside the list; the rows asked for must
    // stay within the count given above.
    const TIEmergencyService &service = m_emergencyServices.at(std::size_t(indexPath.row));
    cell->setDataSource(std::make_shared<SVKFFCellWorkshopDataSource>(service.name, service.adress, distanceText(service)));
    return cell;
}

} // namespace ck
