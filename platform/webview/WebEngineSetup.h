#pragma once

#include "platform/web/BridgeForwarder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform::web {

class LoopbackBridge;

// What the app prepares the web engine with, from its settings.
struct WebEngineConfig {
    // The hosts whose traffic the web engine sends through the bridge (the app's web host and the
    // host of its exchange-rate service); taken in lower case, each once.
    QStringList interceptedHosts;
    // The app's link schemes, by which its pages call the app. They are registered with the web
    // engine so that a page's navigation to them reaches the web view's decision hook.
    QStringList linkSchemes;
    // Whether one renderer process serves all the pages of a site, whatever web view shows them,
    // rather than one process for each view: a view that opens a page of a site already shown
    // starts no process, and costs its page, not a process.
    bool rendererPerSite = false;
};

// The hosts and the link schemes prepareWebEngine() was given; none before.
QStringList interceptedHosts();
QStringList appLinkSchemes();

// Prepares the web engine before it starts: makes or loads the bridge's certificate in
// `certificateFolder`, starts the bridge with `forwarder`, points the engine's host resolution for
// the config's intercepted hosts at it, trusts exactly its key, registers the config's link
// schemes, and shares a renderer per site when the config asks for it. Call once, before QApplication is created. Returns the running bridge, or nothing with
// `error` set; the web engine must then not be used.
//
// It first puts into the process's environment every variable the engine adds there itself, from
// the main thread, as it starts (later, in startWebEngine()): the C library grows the environment
// by moving it and freeing the old one, which a read of the environment on another thread at that
// moment (the keychain thread's first job reads a dozen variables) reads after it was freed. A
// variable already there is only given its new value in place.
//
// The caller owns the bridge: nothing else holds it, and it stops when its last owner lets it go.
// A program stops it (LoopbackBridge::stop()) before it ends the network, while what its requests
// are handed to still lives; held by a static, it would serve requests among the exit handlers.
std::shared_ptr<LoopbackBridge> prepareWebEngine(const WebEngineConfig &config, const QString &certificateFolder,
                                                 std::shared_ptr<BridgeForwarder> forwarder,
                                                 QString *error = nullptr);

// The bridge that prepareWebEngine() started while its owner holds it, or null.
std::shared_ptr<LoopbackBridge> runningBridge();

// Appends the flags that route `hosts` to 127.0.0.1:`port` and trust the key `spkiPin` to
// QTWEBENGINE_CHROMIUM_FLAGS, keeping what is already there.
void appendChromiumFlags(const QStringList &hosts, int port, const QByteArray &spkiPin);

} // namespace platform::web
