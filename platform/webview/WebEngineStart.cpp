/*
 * Sets up the default profile once per process, guarded by a static flag.
 */
#include "platform/webview/WebEngineStart.h"

#include "platform/webview/CookieSync.h"
#include "platform/webview/LinkSchemeHandler.h"

#include <QWebEngineProfile>

namespace platform::web {

void startWebEngine()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    // Before prepareWebEngine() the scheme list is empty, and this would install nothing.
    LinkSchemeHandler::installInto(profile);
    CookieSync::attach(profile);
}

} // namespace platform::web
