#pragma once

#include <memory>

namespace ck {

class Risc;
class RiscsTableViewDataSource;

// What the insurance list's rows tell the list screen, on the main thread.
class RiscsTableViewDataSourceDelegate {
public:
    virtual ~RiscsTableViewDataSourceDelegate() = default;
    virtual void riscsTableViewDataSourceTappedCellWithRisc(RiscsTableViewDataSource &dataSource,
                                                            const std::shared_ptr<Risc> &risc) = 0;
    virtual void riscsTableViewDataSourceFetchedEmptyDataSet(RiscsTableViewDataSource &dataSource) = 0;
    virtual void riscsTableViewDataSourceFetchedNonEmptyDataSet(RiscsTableViewDataSource &dataSource) = 0;
};

} // namespace ck
