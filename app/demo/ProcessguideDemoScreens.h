#pragma once

namespace svk {

class ScreenRegistry;

// The process-guide screens with demo data: "processguide", the chat screen asking the demo
// travel guide "Skadet bagasje" (questions the answers show or keep hidden, a date, a grid and
// validated texts); "grid", the grid screen of a demo grid question with two rows entered.
void addProcessguideDemoScreens(ScreenRegistry &registry);

} // namespace svk
