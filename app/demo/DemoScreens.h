#pragma once

namespace svk {

class ScreenRegistry;

// Adds every screen that `solvarkin --screen NAME` can open with demo data. Each screen's issue
// adds its line here.
void addDemoScreens(ScreenRegistry &registry);

} // namespace svk
