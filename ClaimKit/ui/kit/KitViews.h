#pragma once

namespace ck {

// The kit's views that load from nibs, under the names of their types ("SVKFFTextField",
// "SVKFFActivityIndicator", "SVKFFCell"). Installed with the rest of the screens
// (installClaimKitScreens), before the first of them is made.
void installKitViews();

} // namespace ck
