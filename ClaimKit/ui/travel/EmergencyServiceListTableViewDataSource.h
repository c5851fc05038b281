#pragma once

#include "ClaimKit/travel/TIEmergencyService.h"
#include "platform/core/IndexPath.h"
#include "platform/ui/TableViewDataSource.h"

#include <optional>
#include <vector>

namespace platform {
class TableView;
}

namespace ck {

// The emergency-service list's rows, a fixed list in the order given: name, address and the
// distance from the customer's last known position ("2,0 km"; empty without a position), computed
// each time a row is made. Main thread only.
class EmergencyServiceListTableViewDataSource final : public platform::TableViewDataSource {
public:
    static constexpr qreal estimatedRowHeight = 88;

    explicit EmergencyServiceListTableViewDataSource(std::vector<TIEmergencyService> emergencyServices);

    // Serves the table's rows with kit cells of automatic height.
    void connect(platform::TableView *tableView);
    std::optional<TIEmergencyService> emergencyService(const platform::IndexPath &indexPath) const;

    int tableViewNumberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                            const platform::IndexPath &indexPath) override;

    // The row's distance text for a service.
    static QString distanceText(const TIEmergencyService &service);

private:
    std::vector<TIEmergencyService> m_emergencyServices;
};

} // namespace ck
