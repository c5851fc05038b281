#include "platform/webview/WebEngineStart.h"

#include "platform/webview/CookieSync.h"
#include "platform/webview/LinkSchemeHandler.h"

#include <QCoreApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace platform::web {

void startWebEngine()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    LinkSchemeHandler::installInto(profile);
    CookieSync::attach(profile);
    // An empty page brings up a renderer process while the app launches; the first card's page
    // then finds one running.
    auto *page = new QWebEnginePage(profile, QCoreApplication::instance());
    page->load(QUrl(QStringLiteral("about:blank")));
}

} // namespace platform::web
