/*
 * Prepares the web engine and its bridge as a googletest global environment, set up before the
 * first test and torn down after the last. Registering only queues it; the bridge starts when the
 * run begins.
 */
#include "WebEngineEnvironment.h"

#include "SessionTestSupport.h"

#include "app/shell/Constants.h"

#include <platform/web/LoopbackBridge.h>
#include <platform/web/NetForwarder.h>
#include <platform/webview/WebEngineSetup.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sessiontest {

namespace {
class WebEngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Backend::shared();
        platform::web::WebEngineConfig config;
        config.interceptedHosts = {svk::Constants::WEB_HOST(), QUrl(svk::Constants::URLs::EXCHANGE_RATES()).host()};
        config.linkSchemes = {QString::fromLatin1(svk::Constants::SVK_OPEN), QString::fromLatin1(svk::Constants::SVK_OPEN_APP),
                              QString::fromLatin1(svk::Constants::BROWSER), QString::fromLatin1(svk::Constants::BROWSER_EXTERNAL),
                              QStringLiteral("inapp")};
        // As the app's engine runs: one renderer process for the pages of a site.
        config.rendererPerSite = true;
        QString error;
        m_bridge = platform::web::prepareWebEngine(config, m_data.filePath(QStringLiteral("bridge")),
                                                   std::make_shared<platform::web::NetForwarder>(), &error);
        // A fatal failure here makes googletest skip the tests but still call TearDown, which
        // therefore checks for a null bridge.
        ASSERT_TRUE(m_bridge) << error.toStdString();
    }
    void TearDown() override
    {
        if (m_bridge)
            m_bridge->stop();
    }

private:
    // Declared before the bridge, so the directory is removed only after this reference to the
    // bridge is released.
    QTemporaryDir m_data;
    std::shared_ptr<platform::web::LoopbackBridge> m_bridge;
};
} // namespace

bool registerWebEngineEnvironment()
{
    // The static runs this once however many files call it; googletest takes ownership of the
    // environment and deletes it.
    static const bool registered = (::testing::AddGlobalTestEnvironment(new WebEngineEnvironment), true);
    return registered;
}

} // namespace sessiontest
