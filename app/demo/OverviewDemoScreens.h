#pragma once

namespace svk {

class ScreenRegistry;

// The framework's insurance overview with demo data: "insurances" (the demo customer's car and
// travel insurances and claims, in demo mode), "insurances-empty" (a customer without insurances,
// from the sandbox back end) and "claim-status" (the next-step and travel summary cards in a chat).
void addOverviewDemoScreens(ScreenRegistry &registry);

} // namespace svk
