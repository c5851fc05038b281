#include "WebEngineEnvironment.h"

#include "SessionTestSupport.h"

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
        QString error;
        m_bridge = platform::web::prepareWebEngine(m_data.filePath(QStringLiteral("bridge")),
                                                   std::make_shared<platform::web::NetForwarder>(), &error);
        ASSERT_TRUE(m_bridge) << error.toStdString();
    }
    void TearDown() override
    {
        if (m_bridge)
            m_bridge->stop();
    }

private:
    QTemporaryDir m_data;
    std::shared_ptr<platform::web::LoopbackBridge> m_bridge;
};
} // namespace

bool registerWebEngineEnvironment()
{
    static const bool registered = (::testing::AddGlobalTestEnvironment(new WebEngineEnvironment), true);
    return registered;
}

} // namespace sessiontest
