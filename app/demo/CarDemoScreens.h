#pragma once

namespace svk {

class ScreenRegistry;

// The car flow's screens with demo data: "car-damage" (where on the car), "car-glass" (glass
// workshops on the map and in the list), "car-roadside" (roadside assistance) and "workshops"
// (the workshops of a workshop order).
void addCarDemoScreens(ScreenRegistry &registry);

} // namespace svk
