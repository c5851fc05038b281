// The engine started ahead of the first web view: its default profile already has what every web
// view of that profile installs (the app's link schemes), and no page of its own brings up a
// renderer that no card would use.
#include <platform/webview/WebEngineSetup.h>
#include <platform/webview/WebEngineStart.h>

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

TEST(WebEngineStart, TheDefaultProfileIsReadyBeforeAnyWebViewAndASecondStartChangesNothing)
{
    platform::web::startWebEngine();
    platform::web::startWebEngine();
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    for (const QString &scheme : platform::web::appLinkSchemes())
        EXPECT_NE(profile->urlSchemeHandler(scheme.toUtf8()), nullptr) << scheme.toStdString();
    EXPECT_TRUE(qApp->findChildren<QWebEnginePage *>().isEmpty());
}
