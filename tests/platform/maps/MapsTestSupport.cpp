/*
 * Runs one sandbox process for a whole suite and points the platform's shared overrides at it
 * before each test. Loaders built here ask for tiles by host name, and the sandbox's request log,
 * emptied before each test, shows which tile paths were fetched. The sandbox pointer is static, so
 * the tests of a suite share one process.
 */
#include "MapsTestSupport.h"

#include <platform/core/DevelopmentOverrides.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

namespace mapstest {

testsupport::SandboxProcess *SandboxSuite::s_sandbox = nullptr;

void SandboxSuite::SetUpTestSuite()
{
    s_sandbox = new testsupport::SandboxProcess;
}

void SandboxSuite::TearDownTestSuite()
{
    delete s_sandbox;
    s_sandbox = nullptr;
}

void SandboxSuite::SetUp()
{
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without a
    // running sandbox.
    ASSERT_TRUE(s_sandbox->isRunning());
    ASSERT_TRUE(m_cache.isValid());
    auto &overrides = platform::DevelopmentOverrides::shared();
    overrides.extraCaFile = testsupport::SandboxProcess::caFile();
    overrides.connectTo = {QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(s_sandbox->port())};
    s_sandbox->clearRequests();
}

std::unique_ptr<platform::TileLoader> SandboxSuite::loader(const QString &set, const QString &cacheFolder)
{
    return std::make_unique<platform::TileLoader>(
        platform::TileServer(QStringLiteral("https://www.solvarkin.test/tiles/%1/{z}/{x}/{y}.png").arg(set)),
        platform::TileDiskCache(cacheFolder));
}

QStringList SandboxSuite::tileRequests()
{
    QStringList paths;
    for (const auto &entry : s_sandbox->requests()) {
        const QString path = entry.toObject().value(QStringLiteral("path")).toString();
        // Requests for other paths are left out, so a test can compare the count with the tiles it
        // expects.
        if (path.startsWith(QLatin1String("/tiles/")))
            paths.append(path);
    }
    return paths;
}

QImage saveScreenshot(QWidget &widget, const QString &name)
{
    const QString folder = QStringLiteral(SVK_MAPS_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QImage picture = widget.grab().toImage();
    picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return picture;
}

} // namespace mapstest
