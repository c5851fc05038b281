#include "platform/webview/WebEngineSetup.h"

#include "platform/web/BridgeCertificates.h"
#include "platform/web/LoopbackBridge.h"

#include <BuildSettings.h>

#include <QUrl>
#include <QWebEngineUrlScheme>

#include <mutex>

namespace platform::web {

namespace {
std::mutex bridgeMutex;
std::shared_ptr<LoopbackBridge> bridge;
} // namespace

QStringList interceptedHosts()
{
    QStringList hosts{QString::fromUtf8(svk::settings::WEB_HOST).toLower()};
    const QString exchangeRateHost = QUrl(QString::fromUtf8(svk::settings::EXCHANGE_RATE_URL)).host().toLower();
    if (!exchangeRateHost.isEmpty() && !hosts.contains(exchangeRateHost))
        hosts.append(exchangeRateHost);
    return hosts;
}

QStringList appLinkSchemes()
{
    return {QStringLiteral("svk-open"), QStringLiteral("svk-open-app"), QStringLiteral("browser"),
            QStringLiteral("browser-external"), QStringLiteral("inapp")};
}

void appendChromiumFlags(const QStringList &hosts, int port, const QByteArray &spkiPin)
{
    QStringList rules;
    for (const QString &host : hosts)
        rules.append(QStringLiteral("MAP %1 127.0.0.1:%2").arg(host).arg(port));
    // The engine splits this variable on spaces; a value with spaces must be quoted.
    const QByteArray flags = "--host-resolver-rules=\"" + rules.join(QStringLiteral(", ")).toUtf8()
        + "\" --ignore-certificate-errors-spki-list=\"" + spkiPin + '"';
    QByteArray existing = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", existing.isEmpty() ? flags : existing + ' ' + flags);
}

std::shared_ptr<LoopbackBridge> prepareWebEngine(const QString &certificateFolder,
                                                 std::shared_ptr<BridgeForwarder> forwarder, QString *error)
{
    std::lock_guard lock(bridgeMutex);
    if (bridge)
        return bridge;
    const QStringList hosts = interceptedHosts();
    auto certificates = BridgeCertificates::loadOrCreate(certificateFolder, hosts, error);
    if (!certificates)
        return nullptr;
    auto started = std::make_shared<LoopbackBridge>(*certificates, hosts, std::move(forwarder));
    if (!started->start(error))
        return nullptr;
    appendChromiumFlags(hosts, started->port(), certificates->spkiPin);

    for (const QString &name : appLinkSchemes()) {
        QWebEngineUrlScheme scheme(name.toUtf8());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    bridge = started;
    return bridge;
}

std::shared_ptr<LoopbackBridge> runningBridge()
{
    std::lock_guard lock(bridgeMutex);
    return bridge;
}

} // namespace platform::web
