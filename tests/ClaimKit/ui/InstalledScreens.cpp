#include "ClaimKit/ui/entry/ClaimKitScreens.h"

#include <gtest/gtest.h>

// Every program of the framework's screens runs with the screens installed before its first test,
// as the entry installs them before the first screen it shows; the tests make screens without it.
namespace {

class InstalledScreens : public ::testing::Environment {
public:
    void SetUp() override { ck::installClaimKitScreens(); }
};

[[maybe_unused]] ::testing::Environment *const installedScreens = ::testing::AddGlobalTestEnvironment(new InstalledScreens);

} // namespace
