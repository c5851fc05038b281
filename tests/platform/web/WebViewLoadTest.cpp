// A load asked for while the engine has the end of the page before it still to tell: the delegate
// hears of the page asked for once it has loaded, and of no end of the page before it.
#include "WebBridgeEnvironment.h"

#include <platform/webview/WebView.h>

#include <QStringList>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <utility>

using platform::web::WebView;
using webtest::webUrl;

namespace webviewloadtest {

// The address the view shows at each start and end its delegate hears of.
struct Loads : WebView::Delegate {
    QStringList starts;
    QStringList finishes;
    void didStartLoad(WebView &view) override { starts << view.url().path(); }
    void didFinishLoad(WebView &view, int) override { finishes << view.url().path(); }
};

TEST(WebViewLoads, APageAskedForAsThePageBeforeEndsIsHeardOfAndThatEndIsNot)
{
    const QString second = QStringLiteral("/test-cards/second.html");
    Loads loads;
    WebView view;
    view.setDelegate(&loads);
    // The engine tells of a page's end twice: first as "loadFinished", then as the load's state,
    // which the view hears. Asked for at the first, the next page is asked for while the engine
    // has the end of the page before it still to tell, however fast the machine.
    bool asked = false;
    QObject::connect(view.engineView()->page(), &QWebEnginePage::loadFinished, &view, [&] {
        if (!std::exchange(asked, true))
            view.loadRequest(webUrl(second));
    });
    view.loadRequest(webUrl(QStringLiteral("/test-cards/card.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.finishes.contains(second) && !view.isLoading(); }, 20000))
        << "the page asked for was never heard of; finishes: " << loads.finishes.join(", ").toStdString();
    EXPECT_EQ(loads.finishes.join(", "), second) << "starts: " << loads.starts.join(", ").toStdString();
    EXPECT_EQ(view.url().path(), second);
    EXPECT_EQ(view.evaluateJavaScriptAndWait(QStringLiteral("document.title")).toString().toStdString(), "Andre side");
    view.setDelegate(nullptr);
}

} // namespace webviewloadtest
