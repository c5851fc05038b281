// Every test program of the framework runs with the claim flows' reports installed, as the
// framework's entry installs them when it starts: the report of each kind and the summary's status
// card. The flows' master stores are left to the tests that want them (installCarFlow(),
// installTravelFlow()). The archive steps read the device's photo library, as the app links it at
// its start.
#include "ClaimKit/capture/PhotoLibraryLink.h"
#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/travel/TravelFlow.h"

#include <gtest/gtest.h>

namespace {

class InstalledFlowReports final : public ::testing::Environment {
public:
    void SetUp() override
    {
        ck::installCarReports();
        ck::installTravelReports();
        ck::PhotoLibraryLink::installDeviceLibrary();
    }
};

const auto *const installed = ::testing::AddGlobalTestEnvironment(new InstalledFlowReports);

} // namespace
