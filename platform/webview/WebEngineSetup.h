#pragma once

#include "platform/web/BridgeForwarder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform::web {

class LoopbackBridge;

// The hosts whose traffic the web engine sends through the bridge: the web host and the host of
// the exchange-rate service (build settings).
QStringList interceptedHosts();

// The app's link schemes, by which card pages call the app ("inapp" is the login card's). They are
// registered with the web engine so that a page's navigation to them reaches the web view's
// decision hook.
QStringList appLinkSchemes();

// Prepares the web engine before it starts: makes or loads the bridge's certificate in
// `certificateFolder`, starts the bridge with `forwarder`, points the engine's host resolution for
// the intercepted hosts at it, trusts exactly its key, and registers the app's link schemes.
// Call once, before QApplication is created. Returns the running bridge, or nothing with `error`
// set; the web engine must then not be used.
std::shared_ptr<LoopbackBridge> prepareWebEngine(const QString &certificateFolder,
                                                 std::shared_ptr<BridgeForwarder> forwarder,
                                                 QString *error = nullptr);

// The bridge that prepareWebEngine() started, or null.
std::shared_ptr<LoopbackBridge> runningBridge();

// Appends the flags that route `hosts` to 127.0.0.1:`port` and trust the key `spkiPin` to
// QTWEBENGINE_CHROMIUM_FLAGS, keeping what is already there.
void appendChromiumFlags(const QStringList &hosts, int port, const QByteArray &spkiPin);

} // namespace platform::web
