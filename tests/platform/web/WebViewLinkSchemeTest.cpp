// Addresses the engine cannot show go to the delegate and are never loaded, whatever the delegate
// answers: the app's link schemes ("inapp" among them) and schemes the engine would otherwise hand
// to the desktop itself. The view's address, when the delegate is asked, is the page that followed
// the link; a frame's app links are not asked at all.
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
    QList<QUrl> pages; // the view's address when asked
    QList<bool> mainFrames;
    QList<int> finished;
    QStringList failures;
    bool shouldStartLoad(WebView &view, const QUrl &url, WebView::NavigationType type, bool mainFrame) override
    {
        asked.append(url);
        types.append(type);
        pages.append(view.url());
        mainFrames.append(mainFrame);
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

TEST(WebViewLinkSchemes, TheDelegateSeesThePageThatFollowsTheLinkAndNeverAFramesAppLink)
{
    WebView view;
    AcceptingDelegate delegate;
    view.setDelegate(&delegate);
    view.resize(390, 844);
    view.show();
    const auto loadAndFollow = [&](const QUrl &page, const QString &link) {
        const qsizetype finished = delegate.finished.size();
        view.loadRequest(page);
        if (!QTest::qWaitFor([&] { return delegate.finished.size() > finished; }, 20000))
            return false;
        const qsizetype before = delegate.asked.size();
        view.evaluateJavaScript(QStringLiteral("location.href = '%1'").arg(link));
        return QTest::qWaitFor([&] { return delegate.asked.size() > before && delegate.asked.last() == QUrl(link); }, 5000);
    };
    const QUrl own = webUrl(QStringLiteral("/nettleser/start.html"));
    QUrl other = own;
    other.setHost(QStringLiteral("valuta.solvarkin.test"));
    other.setPath(QStringLiteral("/nettleser/fremmed.html"));
    ASSERT_TRUE(loadAndFollow(own, QStringLiteral("inapp://bankid")));
    EXPECT_EQ(delegate.pages.last(), own);
    ASSERT_TRUE(loadAndFollow(other, QStringLiteral("inapp://bankidmobil")));
    EXPECT_EQ(delegate.pages.last(), other);

    // A page of the web host framing another host whose page follows an app link: the link never
    // reaches the delegate, which would take it for the web host's.
    const qsizetype before = delegate.asked.size();
    ASSERT_TRUE(loadAndFollow(webUrl(QStringLiteral("/nettleser/ramme.html")), QStringLiteral("inapp://logout")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return view.evaluateJavaScriptAndWait(QStringLiteral("document.title")).toString() == QStringLiteral("Fulgt");
    }, 10000));
    ASSERT_TRUE(loadAndFollow(webUrl(QStringLiteral("/nettleser/andre.html")), QStringLiteral("inapp://logout")));
    for (qsizetype i = before; i < delegate.asked.size(); ++i) {
        EXPECT_TRUE(delegate.mainFrames.at(i) || delegate.asked.at(i).scheme() != QStringLiteral("inapp"))
            << delegate.asked.at(i).toString().toStdString();
    }
    EXPECT_FALSE(delegate.asked.mid(before).contains(QUrl(QStringLiteral("inapp://bankid"))));
}

#include "WebViewLinkSchemeTest.moc"
