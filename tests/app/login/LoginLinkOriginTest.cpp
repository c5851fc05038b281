// The login card's "inapp" links followed by a page in a web view: a page of the web host chooses
// the login, the same link from a page of another host is refused.
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cards/LoginLinkHandler.h>
#include <app/shell/Constants.h>

#include <platform/webview/WebView.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace svk;
using platform::web::WebView;

namespace {

// The constant exists for its initialiser: the registration runs during static initialisation,
// before the test body creates a web view.
const bool loginLinkOriginWebEngine = sessiontest::registerWebEngineEnvironment();

// Decides as the login card does, from the page the view shows.
struct LoginCard : WebView::Delegate {
    // Grows only when an "inapp" link reaches the delegate, so a longer list tells the test that
    // its click was decided.
    QList<LoginLinkHandler::Decision> decisions;
    int finished = 0;
    bool shouldStartLoad(WebView &view, const QUrl &url, WebView::NavigationType, bool) override
    {
        // `url` is the link being followed, while `view.url()` is still the page it is followed
        // from, and that page's host is what the cases vary.
        if (url.scheme() == QLatin1String(LoginLinkHandler::INAPP))
            decisions.append(LoginLinkHandler::decide(url.toString(), view.url(), true));
        return true;
    }
    void didFinishLoad(WebView &, int) override { ++finished; }
};

QUrl pageOn(const QString &host, const QString &path)
{
    return QUrl(QStringLiteral("https://") + host + path);
}

} // namespace

TEST(LoginLinkOrigin, OnlyPagesOfTheWebHostChooseALogin)
{
    sessiontest::Backend::shared();
    WebView view;
    LoginCard card;
    view.setDelegate(&card);
    view.resize(390, 844);
    view.show();
    const QString otherHost = QUrl(Constants::URLs::EXCHANGE_RATES()).host();
    struct Case {
        QUrl page;
        const char *link;
        LoginLinkHandler::Action expected;
    } cases[] = {
        {pageOn(Constants::URLs::HOST(), QStringLiteral("/nettleser/start.html")), "inapp://bankid", LoginLinkHandler::Action::Login},
        {pageOn(otherHost, QStringLiteral("/nettleser/fremmed.html")), "inapp://bankid", LoginLinkHandler::Action::None},
        {pageOn(otherHost, QStringLiteral("/nettleser/fremmed.html")), "inapp://logout", LoginLinkHandler::Action::None},
    };
    for (const Case &c : cases) {
        // Read before the load starts, so the wait ends only on a finish that comes after it: if
        // the first page leaves the count at 1, the second case waits for 2.
        const int finished = card.finished;
        view.loadRequest(c.page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return card.finished > finished; }, 20000)) << c.page.toString().toStdString();
        const qsizetype before = card.decisions.size();
        view.evaluateJavaScript(QStringLiteral("location.href = '%1'").arg(QLatin1String(c.link)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return card.decisions.size() > before; }, 5000)) << c.link;
        EXPECT_EQ(card.decisions.last().action, c.expected) << c.page.toString().toStdString() << ' ' << c.link;
    }
    // The first decision belongs to the web host's page; the later cases expect `None`, so
    // `last()` would not do here.
    EXPECT_EQ(card.decisions.first().loginMethod->name, QStringLiteral("BankId"));
    // `card` is declared after `view` and so destroyed before it; clearing the delegate keeps the
    // view from calling a dead object while it is torn down.
    view.setDelegate(nullptr);
}
