/*
 * Starts a sandbox server process and a bridge in front of it once for the whole test program, and
 * hands both to the tests through free functions. Requests from the engine go to the bridge, whose
 * upstream connections are redirected to the sandbox's local port. The accessors dereference the
 * environment's members, so they may be called only between SetUp and TearDown.
 */
#include "WebBridgeEnvironment.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/web/NetForwarder.h>
#include <platform/webview/WebEngineSetup.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace webtest {

namespace {

class WebBridgeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Comes first because the overrides below need its port.
        m_sandbox = std::make_unique<testsupport::SandboxProcess>();
        ASSERT_TRUE(m_sandbox->isRunning());
        // A host named twice, once in capitals, is intercepted once.
        platform::web::WebEngineConfig config;
        config.interceptedHosts = {QStringLiteral("www.solvarkin.test"), QStringLiteral("valuta.solvarkin.test"),
                                   QStringLiteral("WWW.Solvarkin.test")};
        config.linkSchemes = {QStringLiteral("svk-open"), QStringLiteral("svk-open-app"), QStringLiteral("browser"),
                              QStringLiteral("browser-external"), QStringLiteral("inapp")};
        QString error;
        m_bridge = platform::web::prepareWebEngine(config, m_data.filePath(QStringLiteral("bridge")),
                                                   std::make_shared<platform::web::NetForwarder>(), &error);
        ASSERT_TRUE(m_bridge) << error.toStdString();

        auto &overrides = platform::DevelopmentOverrides::shared();
        // Each entry has the form of libcurl's CONNECT_TO, host:port:target host:target port, so
        // requests keep the public host name while the connection goes to 127.0.0.1.
        for (const QString &host : platform::web::interceptedHosts())
            overrides.connectTo.append(QStringLiteral("%1:443:127.0.0.1:%2").arg(host).arg(m_sandbox->port()));
        overrides.extraCaFile = testsupport::SandboxProcess::caFile();
    }

    void TearDown() override
    {
        // Null when an assertion ended SetUp early. The bridge stops before the sandbox it
        // forwards to goes away.
        if (m_bridge)
            m_bridge->stop();
        m_sandbox.reset();
    }

    QTemporaryDir m_data;
    std::unique_ptr<testsupport::SandboxProcess> m_sandbox;
    std::shared_ptr<platform::web::LoopbackBridge> m_bridge;
};

// Registered during static initialization, so before the tests run; googletest owns and deletes
// the object.
WebBridgeEnvironment *const environment =
    static_cast<WebBridgeEnvironment *>(::testing::AddGlobalTestEnvironment(new WebBridgeEnvironment));

} // namespace

testsupport::SandboxProcess &sandbox()
{
    return *environment->m_sandbox;
}

platform::web::LoopbackBridge &bridge()
{
    return *environment->m_bridge;
}

QUrl webUrl(const QString &path)
{
    return QUrl(QStringLiteral("https://www.solvarkin.test") + path);
}

QByteArray testCardFile(const QString &name)
{
    // A file that cannot be opened gives an empty array, not a test failure.
    QFile file(QStringLiteral(SANDBOX_FIXTURES "/www/test-cards/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int arrivals(const QString &path)
{
    const QJsonArray requests = sandbox().arrivedRequests();
    return int(std::count_if(requests.begin(), requests.end(), [&](const QJsonValue &request) {
        return request.toObject().value(QStringLiteral("path")).toString() == path;
    }));
}

} // namespace webtest
