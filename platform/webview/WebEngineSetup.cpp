#include "platform/webview/WebEngineSetup.h"

#include "platform/web/BridgeCertificates.h"
#include "platform/web/LoopbackBridge.h"

#include <QWebEngineUrlScheme>

#include <mutex>

namespace platform::web {

namespace {
std::mutex bridgeMutex;
// Not a hold on the bridge: it lives as long as its owner, the caller of prepareWebEngine(), and
// never into the exit handlers, where what its requests need is being destroyed.
std::weak_ptr<LoopbackBridge> bridge;
WebEngineConfig prepared;

// The variables the engine sets at its start, with the value it gives them, made here while no
// thread of the app's reads the environment (see prepareWebEngine()); the engine's flags, which
// this file fills once the bridge runs, among them.
void settleEnvironment()
{
    if (!qEnvironmentVariableIsSet("force_s3tc_enable"))
        qputenv("force_s3tc_enable", "true");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray());
}

// Appends `flags` to the engine's flags, keeping what is already there.
void appendFlags(const QByteArray &flags)
{
    const QByteArray existing = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", existing.isEmpty() ? flags : existing + ' ' + flags);
}
} // namespace

QStringList interceptedHosts()
{
    std::lock_guard lock(bridgeMutex);
    return prepared.interceptedHosts;
}

QStringList appLinkSchemes()
{
    std::lock_guard lock(bridgeMutex);
    return prepared.linkSchemes;
}

void appendChromiumFlags(const QStringList &hosts, int port, const QByteArray &spkiPin)
{
    QStringList rules;
    for (const QString &host : hosts)
        rules.append(QStringLiteral("MAP %1 127.0.0.1:%2").arg(host).arg(port));
    // The engine splits this variable on spaces; a value with spaces must be quoted.
    appendFlags("--host-resolver-rules=\"" + rules.join(QStringLiteral(", ")).toUtf8()
                + "\" --ignore-certificate-errors-spki-list=\"" + spkiPin + '"');
}

std::shared_ptr<LoopbackBridge> prepareWebEngine(const WebEngineConfig &config, const QString &certificateFolder,
                                                 std::shared_ptr<BridgeForwarder> forwarder, QString *error)
{
    std::lock_guard lock(bridgeMutex);
    if (auto running = bridge.lock())
        return running;
    settleEnvironment();
    prepared.interceptedHosts.clear();
    for (const QString &host : config.interceptedHosts) {
        const QString name = host.toLower();
        if (!name.isEmpty() && !prepared.interceptedHosts.contains(name))
            prepared.interceptedHosts.append(name);
    }
    prepared.linkSchemes = config.linkSchemes;
    const QStringList hosts = prepared.interceptedHosts;
    auto certificates = BridgeCertificates::loadOrCreate(certificateFolder, hosts, error);
    if (!certificates)
        return nullptr;
    auto started = std::make_shared<LoopbackBridge>(*certificates, hosts, std::move(forwarder));
    if (!started->start(error))
        return nullptr;
    appendChromiumFlags(hosts, started->port(), certificates->spkiPin);
    if (config.rendererPerSite)
        appendFlags("--process-per-site");

    for (const QString &name : prepared.linkSchemes) {
        QWebEngineUrlScheme scheme(name.toUtf8());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    bridge = started;
    return started;
}

std::shared_ptr<LoopbackBridge> runningBridge()
{
    std::lock_guard lock(bridgeMutex);
    return bridge.lock();
}

} // namespace platform::web
