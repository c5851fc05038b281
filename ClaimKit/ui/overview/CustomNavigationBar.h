#pragma once

namespace platform {
class NavigationBar;
}

namespace ck {

// The look of the framework's navigation bars: transparent, without hair line, the title in the
// kit's dark text colour and regular cut at 17 points, bar buttons and the back arrow in the same
// colour. The entry gives it to the navigation controller it shows the insurance list in, so the
// screens pushed from the list (the chat) have it too.
class CustomNavigationBar {
public:
    CustomNavigationBar() = delete;
    static void setup(platform::NavigationBar &bar);
};

} // namespace ck
