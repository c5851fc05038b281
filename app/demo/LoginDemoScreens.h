#pragma once

#include <memory>

namespace platform {
class NavigationController;
}

namespace svk {

class ScreenRegistry;

// "login": the BankID web login against the back end (the sandbox in development), over a screen
// that tells whether a customer is signed in. The login runs the real session: "loginsuccess"
// registers the device and stores the token; a failed registration shows the login-failure alert.
void addLoginDemoScreens(ScreenRegistry &registry);

std::unique_ptr<platform::NavigationController> makeLoginDemoScreen();

} // namespace svk
