#pragma once

#include "ClaimKit/car/CarReports.h"
#include "platform/ui/TableViewDataSource.h"

#include <vector>

namespace platform {
class TableView;
}

namespace ck {

class IncidentReporter;

// The rows of the workshop list: name, address and, for a report that orders a workshop, its
// phone number, else its distance ("12,3 km"). The current report of the claim `reporter` is
// read per cell.
class CarServiceCenterTableViewDataSource final : public platform::TableViewDataSource {
public:
    CarServiceCenterTableViewDataSource(std::vector<CIPSVWorkshop> workshops, IncidentReporter &reporter)
        : m_workshops(std::move(workshops)), m_reporter(reporter)
    {
    }

    // Makes the table show these rows in SVKFFCell cells of estimated height 88.
    void connect(platform::TableView *tableView);
    std::optional<CIPSVWorkshop> workshop(const platform::IndexPath &indexPath) const;
    const std::vector<CIPSVWorkshop> &workshops() const { return m_workshops; }

    int tableViewNumberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                            const platform::IndexPath &indexPath) override;

    // "%.1f" with a decimal comma and " km"; empty without a distance.
    static QString distanceText(const std::optional<double> &kilometres);

private:
    std::vector<CIPSVWorkshop> m_workshops;
    IncidentReporter &m_reporter;
};

} // namespace ck
