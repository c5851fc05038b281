/*
 * Checks the fixed lists and addresses of FrameworkConfig, and how its partner settings depend on
 * the host delegate found at their first read. The fixed values are compared in the test process
 * itself. Each partner case runs in a child process, because the first read settles those settings
 * for as long as the process lives. A failed expectation inside a child would not reach the
 * parent, so the children fold their checks into the exit status.
 */
#include "QtPrinters.h"
#include "TestHost.h"

#include <ClaimKit/core/ChatRouters.h>
#include <ClaimKit/core/FrameworkConfig.h>

#include <BuildSettings.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ck;

TEST(FrameworkConfig, ProductListsAndReportTypes)
{
    EXPECT_EQ(FrameworkConfig::travelProductRiscNumbers(),
              (QStringList{"1270", "1323", "1345", "1470", "1348", "1278", "1279", "4370", "4390", "1880", "1882", "1884"}));
    // The deprecated numbers are the first seven of the travel list, in the same order, "1270" to
    // "1279". A number added to one list has to be placed so that this still holds.
    EXPECT_EQ(FrameworkConfig::travelProductRiscNumbers().mid(0, 7), FrameworkConfig::deprecatedProductRiscNumbers());
    EXPECT_EQ(FrameworkConfig::vehicleProductRiscNumbers().size(), 10);
    EXPECT_TRUE(FrameworkConfig::vehicleProductRiscNumbers().contains("1460"));
    EXPECT_FALSE(FrameworkConfig::deprecatedProductRiscNumbers().contains("4370"));
    // No number may be in both lists, or a product would count as travel and vehicle at once.
    for (const auto &number : FrameworkConfig::vehicleProductRiscNumbers())
        EXPECT_FALSE(FrameworkConfig::travelProductRiscNumbers().contains(number)) << number.toStdString();

    auto table = FrameworkConfig::incidentCodesByReportType();
    EXPECT_EQ(table.size(), 12);
    EXPECT_EQ(table.value("AR9100"), QStringList{"MV050"});
    EXPECT_EQ(table.value("AR1000"), (QStringList{"MV004", "MV005", "MV007", "MV008", "MV010", "MV012", "MV013"}));
    EXPECT_EQ(table.value("RE2000"), (QStringList{"RE210", "RE220", "RE230", "RE240", "RE250"}));
    EXPECT_FALSE(table.contains("AR3000"));
    // Changing the table a caller got must not alter what the next call returns.
    table.remove("AR9100");
    EXPECT_TRUE(FrameworkConfig::incidentCodesByReportType().contains("AR9100"));
}

TEST(FrameworkConfig, FixedValues)
{
    EXPECT_EQ(FrameworkConfig::SolvarkinCustomerCenter::callURL().toString(),
              QStringLiteral("tel:") + svk::settings::CUSTOMER_CENTER_NUMBER);
    EXPECT_EQ(FrameworkConfig::SolvarkinCustomerCenterOutOfNorway::callURL().toString(),
              QStringLiteral("tel:") + svk::settings::CUSTOMER_CENTER_ABROAD_NUMBER);
    EXPECT_TRUE(FrameworkConfig::SOSInternational::callURL().toString().startsWith("tel:+"));
    EXPECT_EQ(FrameworkConfig::SolvarkinWebPageURLS::carInsuranceWebPage().scheme(), "https");
    EXPECT_EQ(FrameworkConfig::SolvarkinWebPageURLS::carInsuranceWebPage().path(), "/privat/forsikring/bilforsikring");
    EXPECT_EQ(FrameworkConfig::Headers::CONTENT_TYPE_KEY(), "Content-Type");
    EXPECT_EQ(FrameworkConfig::Headers::APPLICATION_XML_VALUE(), "application/xml");
    EXPECT_EQ(FrameworkConfig::Notifications::popToInsurancelistNotification(), "popToInsurancelistNotification");
}

// The partner settings are decided once per process, so each case runs in a process of its own
// and exits 0 when everything held.
namespace {
void noDelegateAtFirstRead()
{
    // The first read has to happen without a delegate, so it comes before the host is installed.
    setFrameworkDelegate(nullptr);
    const bool absent = !FrameworkConfig::FalckIntegration::networkingBaseURL()
        && FrameworkConfig::FalckIntegration::partnerKey().isEmpty()
        && FrameworkConfig::FalckIntegration::partnerReference().isEmpty();
    TestHost::install();
    const bool stillAbsent = !FrameworkConfig::FalckIntegration::networkingBaseURL()
        && FrameworkConfig::FalckIntegration::partnerReference().isEmpty();
    // A host is present by now, so the failure comes from the settings that were frozen as absent:
    // without a base URL the route cannot build its request.
    const bool requestFails = FalckAPIRouter::CreateCase({}).urlRequest().error() == RequestError::invalidRequest();
    std::exit(absent && stillAbsent && requestFails ? 0 : 1);
}

void testEnvironmentFrozen()
{
    auto host = TestHost::install();
    host->env = ClaimKitEnvironment::Test;
    const auto url = FrameworkConfig::FalckIntegration::networkingBaseURL();
    // The first read above saw Test. Switching the host to Production now must leave the staging
    // address in place.
    host->env = ClaimKitEnvironment::Production;
    const bool staging = url && *url == QUrl(svk::settings::FALCK_STAGING_URL)
        && FrameworkConfig::FalckIntegration::networkingBaseURL() == url;
    const bool keyed = FrameworkConfig::FalckIntegration::partnerKey() == svk::settings::FALCK_PARTNER_KEY
        && FrameworkConfig::FalckIntegration::partnerReference().contains("RSA");
    std::exit(staging && keyed ? 0 : 1);
}

void productionRequest()
{
    auto host = TestHost::install();
    // Set before the route is made, so whichever step reads the partner settings first finds
    // Production.
    host->env = ClaimKitEnvironment::Production;
    const auto route = FalckAPIRouter::CreateCase({{"createCaseRequest", QJsonObject{{"PartnerKey", "k"}}}});
    const auto request = route.urlRequest();
    // isSuccess() is tested first, so the value is only looked into here when there is one.
    const bool production = request.isSuccess()
        && request.value()->url == QUrl(QString(svk::settings::FALCK_PRODUCTION_URL) + "ws/rest/Case/create");
    // Only "Accept" goes with the partner's request: none of the host's headers.
    const bool onlyAccept = route.headers() == HTTPHeaders{{"Accept", "application/json"}}
        && !request.value()->value("token") && request.value()->httpMethod == "POST";
    std::exit(production && onlyAccept ? 0 : 1);
}
} // namespace

TEST(FrameworkConfigPartner, DecidedOnceAtTheFirstRead)
{
    // In this style the child starts the test program afresh instead of forking the running one,
    // so settings already read by an earlier test are not carried into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts whatever the child prints; only the exit status decides.
    EXPECT_EXIT(noDelegateAtFirstRead(), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(testEnvironmentFrozen(), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(productionRequest(), testing::ExitedWithCode(0), "");
}
