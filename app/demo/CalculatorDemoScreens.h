#pragma once

namespace svk {

class ScreenRegistry;

// Adds `calculator`: a demo travel claim (a doctor's visit abroad) at its calculator step, in demo
// mode: the calculators come from the framework's demo data and nothing is sent.
void addCalculatorDemoScreens(ScreenRegistry &registry);

} // namespace svk
