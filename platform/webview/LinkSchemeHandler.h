#pragma once

#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace platform::web {

// The app's link schemes are actions for the app, never pages: a navigation to one reaches the
// web view's decision hook (which refuses it), and a request that gets past it is denied here.
// A registered scheme needs a handler, or the engine blocks the navigation before the hook.
class LinkSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // Installs the handler for every registered app link scheme that has none in `profile`.
    static void installInto(QWebEngineProfile *profile);
};

} // namespace platform::web
