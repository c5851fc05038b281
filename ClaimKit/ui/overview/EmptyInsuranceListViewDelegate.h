#pragma once

namespace ck {

class EmptyInsuranceListView;

// The list screen hears the empty state's button through this.
class EmptyInsuranceListViewDelegate {
public:
    virtual ~EmptyInsuranceListViewDelegate() = default;
    virtual void emptyInsuranceListViewTappedBuyInsuranceButton(EmptyInsuranceListView &view) = 0;
};

} // namespace ck
