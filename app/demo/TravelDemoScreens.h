#pragma once

namespace svk {

class ScreenRegistry;

// The travel flow's demo screens: "travel" (the travel chat for a demo travel risk) and
// "emergency-services" (the emergency services' list and map with demo hospitals).
void addTravelDemoScreens(ScreenRegistry &registry);

} // namespace svk
