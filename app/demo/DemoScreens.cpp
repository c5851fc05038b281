/*
 * Fills the registry with the demo screens, some added here directly and the others by one
 * function per group. It first installs the framework's car and travel reports, because the
 * factories registered afterwards prepare claims that need them. Each entry pairs a name and a
 * description with a callable that makes the screen.
 */
#include "app/demo/DemoScreens.h"

#include "app/demo/CalculatorDemoScreens.h"
#include "app/demo/CameraDemoScreens.h"
#include "app/demo/CarDemoScreens.h"
#include "app/demo/ChatDemoScreen.h"
#include "app/demo/DeckDemoScreens.h"
#include "app/demo/KitCarouselViewController.h"
#include "app/demo/KitViewController.h"
#include "app/demo/LoginDemoScreens.h"
#include "app/demo/OverviewDemoScreens.h"
#include "app/demo/ProcessguideDemoScreens.h"
#include "app/demo/ScreenRegistry.h"
#include "app/demo/TravelDemoScreens.h"
#include "app/launch/LocationPermission.h"
#include "app/window/AppSettingsViewController.h"

#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/travel/TravelFlow.h"

#include <platform/ui/NavigationController.h>

namespace svk {

void addDemoScreens(ScreenRegistry &registry)
{
    // The screens make their claims' reports as the framework's entry installs them.
    ck::installCarReports();
    ck::installTravelReports();
    // The function itself is the factory here, as it takes no arguments and returns the finished
    // screen.
    registry.add(QStringLiteral("chat"), QStringLiteral("the shared claim steps for a demo car risk (demo mode)"),
                 makeChatDemoScreen);
    addDeckDemoScreens(registry);
    registry.add(QStringLiteral("kit"), QStringLiteral("the UI kit's widgets and a table of 1 000 rows"), [] {
        // The kit screen needs the navigation controller around it: its bar button sits in the
        // navigation item and pushes the carousel through it.
        return std::make_unique<platform::NavigationController>(std::make_unique<KitViewController>());
    });
    registry.add(QStringLiteral("kit-carousel"), QStringLiteral("the UI kit's paging carousel"), [] {
        return std::make_unique<platform::NavigationController>(std::make_unique<KitCarouselViewController>());
    });
    addCameraDemoScreens(registry);
    addCalculatorDemoScreens(registry);
    addLoginDemoScreens(registry);
    addProcessguideDemoScreens(registry);
    addTravelDemoScreens(registry);
    addOverviewDemoScreens(registry);
    addCarDemoScreens(registry);
    registry.add(QStringLiteral("settings"), QStringLiteral("the app's settings page: the location permission"), [] {
        // The permission kept by an earlier run of the demo applies, as the launch applies it.
        LocationPermission::request(nullptr, platform::UserDefaults::standard(), nullptr);
        // The page gets the same standard defaults as the request above, so both work on one
        // stored permission.
        return std::make_unique<platform::NavigationController>(
            std::make_unique<AppSettingsViewController>(platform::UserDefaults::standard()));
    });
}

} // namespace svk
