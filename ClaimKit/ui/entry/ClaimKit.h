#pragma once

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"

#include <functional>
#include <memory>

namespace platform {
class NavigationController;
class ViewController;
}

namespace ck {

// The framework's entry: the one type through which the host app hands the customer over. It
// shows the insurance list, presented in a navigation controller of its own or pushed onto the
// host's, keeps the host's delegate as the framework's process-wide delegate, and deletes the
// framework's database when the customer logs out. Main thread only, but resetDatabase(), which
// any thread may call.
class ClaimKit {
public:
    ClaimKit() = default;

    // Keeps `delegate`, then presents the insurance list modally from `from` in a navigation
    // controller with the framework's bar; `completion` runs once it is on screen.
    static void presentInsuranceList(platform::ViewController *from, bool animated,
                                     std::shared_ptr<ClaimKitFrameworkDelegate> frameworkDelegate,
                                     std::function<void()> completion = {});
    // Keeps `delegate`, then pushes the insurance list onto the host's navigation controller, whose
    // bar keeps its own look.
    static void pushInsuranceList(platform::NavigationController *onto, bool animated,
                                  std::shared_ptr<ClaimKitFrameworkDelegate> frameworkDelegate);
    // Deletes the framework's database files. The framework's screens that are still shown (the
    // list, a chat) are taken down first, on the main thread, so none of them reads a store that
    // has gone; from another thread the whole reset runs on the main thread, after this returns.
    // The store goes at once, also while a fetch is under way: its answer, asked under the host's
    // session that the logout ended, keeps nothing (a host without sessions keeps its one customer).
    // The delegate is kept.
    static void resetDatabase();

private:
    static void performInternalSetup(std::shared_ptr<ClaimKitFrameworkDelegate> frameworkDelegate);
    static void addConsoleOutputIfNone();
    static void resetOnMainThread();
    static void resetStore();
};

} // namespace ck
