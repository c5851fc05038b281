// Addresses the engine cannot show go to the delegate and are never loaded, whatever the delegate
// answers: the app's link schemes ("inapp" among them) and schemes the engine would otherwise hand
// to the desktop itself.
#include "WebBridgeEnvironment.h"

#include <platform/webview/WebView.h>

#include <QDesktopServices>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using platform::web::WebView;
using webtest::webUrl;

namespace {

// Says yes to everything, as a careless screen would.
struct AcceptingDelegate : WebView::Delegate {
    QList<QUrl> asked;
    QList<WebView::NavigationType> types;
    QList<int> finished;
    QStringList failures;
    bool shouldStartLoad(WebView &, const QUrl &url, WebView::NavigationType type, bool) override
    {
        asked.append(url);
        types.append(type);
        return true;
    }
    void didFinishLoad(WebView &, int status) override { finished.append(status); }
    void didFailLoad(WebView &, const QString &error) override { failures.append(error); }
};

class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

TEST(WebViewLinkSchemes, AcceptedAppLinksAndDesktopSchemesAreNeverLoadedNorHandedOut)
{
    DesktopCatcher desktop;
    for (const char *scheme : {"tel", "mailto", "inapp", "svk-open"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "open");

    WebView view;
    AcceptingDelegate delegate;
    view.setDelegate(&delegate);
    view.resize(390, 844);
    view.show();
    const QUrl card = webUrl(QStringLiteral("/test-cards/card.html"));
    view.loadRequest(card);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.finished.isEmpty(); }, 20000)) << delegate.failures.join(' ').toStdString();

    // The login card's links: "inapp" is registered, so a script's navigation reaches the hook; the
    // host comes lower-cased.
    for (const QString &link : {QStringLiteral("inapp://BANKID"), QStringLiteral("inapp://logout")}) {
        const qsizetype before = delegate.asked.size();
        view.evaluateJavaScript(QStringLiteral("location.href = '%1'").arg(link));
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.asked.size() > before; }, 5000)) << link.toStdString();
        EXPECT_EQ(delegate.asked.last().scheme(), QStringLiteral("inapp"));
    }
    EXPECT_EQ(delegate.asked.at(delegate.asked.size() - 2).host(), QStringLiteral("bankid"));

    // A tapped telephone link: the engine asks the hook, and an accepted answer would have it
    // opened by the desktop, past the app's own allow-list.
    view.evaluateJavaScript(QStringLiteral(
        "var a = document.createElement('a'); a.id = 'ring'; a.href = 'tel:+4722334455'; a.textContent = 'Ring oss';"
        "a.style = 'position:fixed;left:0;top:0;width:200px;height:60px;display:block;background:#eee';"
        "document.body.appendChild(a);"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view.evaluateJavaScriptAndWait(QStringLiteral("!!document.getElementById('ring')")).toBool();
    }, 5000));
    const qsizetype before = delegate.asked.size();
    QWidget *surface = view.engineView()->focusProxy();
    ASSERT_TRUE(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.asked.size() > before; }, 5000));
    EXPECT_EQ(delegate.asked.last().scheme(), QStringLiteral("tel"));
    EXPECT_EQ(delegate.types.last(), WebView::NavigationType::LinkClicked);

    // Nothing left the app, and the card is still the page shown, without an error page.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return view.evaluateJavaScriptAndWait(QStringLiteral("document.title")).toString() == QStringLiteral("Testkort");
    }, 5000));
    EXPECT_EQ(view.url(), card);
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.first().toString().toStdString();
    EXPECT_EQ(delegate.finished.size(), 1);
    EXPECT_TRUE(delegate.failures.isEmpty()) << delegate.failures.join(' ').toStdString();
    for (const char *scheme : {"tel", "mailto", "inapp", "svk-open"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

#include "WebViewLinkSchemeTest.moc"
