#pragma once

namespace ck {

// The chat's input controls, under the nib names their control types give
// ("ButtonInputControllerView", "ListInputControllerView", "TextInputControllerView").
void installInputControls();

} // namespace ck
