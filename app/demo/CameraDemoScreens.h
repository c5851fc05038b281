#pragma once

namespace svk {

class ScreenRegistry;

// The photo screens with demo data and the fake back camera: "camera-damaged-car",
// "camera-damage-report" and "image-chooser". Uploads answer from the framework's demo data; a
// photo taken is saved in the app's photo library.
void addCameraDemoScreens(ScreenRegistry &registry);

} // namespace svk
