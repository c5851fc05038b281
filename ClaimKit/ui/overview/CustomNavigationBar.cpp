/*
 * Gives a navigation bar the overview's transparent look. It changes a copy of the default
 * appearance, so properties not set here keep their defaults, and nothing shows on the bar until
 * setAppearance() applies the result.
 */
#include "ClaimKit/ui/overview/CustomNavigationBar.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"
#include "platform/ui/NavigationBar.h"

namespace ck {

void CustomNavigationBar::setup(platform::NavigationBar &bar)
{
    platform::NavigationBar::Appearance appearance = platform::NavigationBar::defaultAppearance();
    appearance.backgroundColor = Qt::transparent;
    appearance.hairlineColor = Qt::transparent;
    appearance.tintColor = SVKFFColor::darkText();
    appearance.titleColor = SVKFFColor::darkText();
    appearance.titleFont = SVKFFFont::Regular.font(kit::InsuranceList::titleSize);
    bar.setAppearance(appearance);
}

} // namespace ck
