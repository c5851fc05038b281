/*
 * Refuses every request for an app link scheme and gives a profile the handlers that do so,
 * skipping schemes already handled, so repeated calls add nothing.
 */
#include "platform/webview/LinkSchemeHandler.h"

#include "platform/webview/WebEngineSetup.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace platform::web {

void LinkSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
}

void LinkSchemeHandler::installInto(QWebEngineProfile *profile)
{
    for (const QString &name : appLinkSchemes()) {
        const QByteArray scheme = name.toUtf8();
        // An unregistered scheme comes back with an empty name.
        if (QWebEngineUrlScheme::schemeByName(scheme).name().isEmpty() || profile->urlSchemeHandler(scheme))
            continue;
        profile->installUrlSchemeHandler(scheme, new LinkSchemeHandler(profile));
    }
}

} // namespace platform::web
