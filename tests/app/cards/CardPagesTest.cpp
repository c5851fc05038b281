// The sandbox's card pages in a web view through the loopback bridge: they show what the app writes
// into their local storage, and their app links reach the link rules, acted on from pages of the
// web host and refused from a page of another host.
#include "CardsTestSupport.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cards/CardConfigurationParser.h>
#include <app/cards/CardLinkRouter.h>
#include <app/shell/Constants.h>

#include <platform/bundle/Bundle.h>
#include <platform/webview/WebView.h>

#include <QTest>

using namespace svk;
using platform::web::WebView;

namespace cardpagestest {

// The initialiser runs before main, so the registration is made before the first test starts; the
// value itself is not read here.
const bool cardPagesWebEngine = sessiontest::registerWebEngineEnvironment();

// The detail screen's part: every navigation goes through the link rules.
struct DetailScreen : WebView::Delegate, CardLinkActions {
    CardList cards;
    QStringList actions;
    // Both counters only grow. A waiting test notes the count first and then waits for it to rise,
    // so an earlier event is not mistaken for the new one.
    int asked = 0;
    int finished = 0;
    int lastStatus = 0;
    bool shouldStartLoad(WebView &view, const QUrl &url, WebView::NavigationType, bool isMainFrame) override
    {
        ++asked;
        // Navigation inside a frame is let through without asking the link rules. For the main
        // frame, view.url() is the page the link stands on, which is what the rules judge; a false
        // answer keeps that page in place.
        return !isMainFrame || CardLinkRouter::shouldLoadRequest(url, view.url(), cards, *this);
    }
    void didFinishLoad(WebView &, int status) override
    {
        ++finished;
        lastStatus = status;
    }
    void pushInternalBrowser(const QUrl &url) override { actions << "browser " + url.toString(); }
    bool canOpenUrl(const QUrl &) override { return true; }
    void openUrl(const QUrl &url) override { actions << "open " + url.toString(); }
    void openCard(qsizetype row, const CardPtr &card) override
    {
        actions << QStringLiteral("card %1 %2").arg(row).arg(card->detailURL()->toString());
    }
    void presentInsuranceList(bool) override { actions << "insurance list"; }
};

class CardPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        sessiontest::Backend::shared().startClean();
        screen.cards = CardConfigurationParser::parse(
            *platform::Bundle::main().dataForResource(QStringLiteral("ikke-innlogget-kortstokk"), QStringLiteral("xml")));
        // The tests pick cards by position, such as at(1) and at(2), so a deck of another size
        // stops them here.
        ASSERT_EQ(screen.cards.size(), 5);
        view.setDelegate(&screen);
        view.resize(390, 844);
        view.show();
    }
    void TearDown() override { view.setDelegate(nullptr); }

    bool load(const QUrl &url)
    {
        const int before = screen.finished;
        view.loadRequest(url);
        // A finished load is not enough: the status must be 200, and the page's own script must
        // then set kortKlart, or the texts and links might be used too early.
        return QTest::qWaitFor([&] { return screen.finished > before; }, 30000) && screen.lastStatus == 200
            && QTest::qWaitFor([&] { return view.evaluateJavaScriptAndWait("window.kortKlart === true").toBool(); }, 10000);
    }
    QString text(const QString &selector)
    {
        // The selector is placed between double quotes in the script, so callers use single quotes
        // inside it.
        return view.evaluateJavaScriptAndWait("document.querySelector(\"" + selector + "\").textContent").toString();
    }
    QStringList click(const QString &id)
    {
        screen.actions.clear();
        const int before = screen.asked;
        view.evaluateJavaScript("document.getElementById('" + id + "').click();");
        // The wait is for the decision, not for an action, because a refused link records none.
        // Actions are recorded within the same callback that raises the count, so the list is
        // complete once the wait ends.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.asked > before; }, 5000)) << "the link reached the decision";
        return screen.actions;
    }

    // Declared before the view, so that it is destroyed after it: the view holds a pointer to this
    // object as its delegate.
    DetailScreen screen;
    WebView view;
};

TEST_F(CardPages, ShowWhatTheAppWritesIntoTheirStorage)
{
    ASSERT_TRUE(load(*screen.cards.at(2)->detailURL()));
    EXPECT_EQ(text("[data-kunde='partref']"), "Ikke innlogget");
    view.evaluateJavaScript(R"(
        localStorage.setItem('wa_uid', 'Ab3dE9');
        localStorage.setItem('kunde', JSON.stringify({partref: '1000234567', kundeforhold: '1;3'}));
        localStorage.setItem('country', 'Norway');
        localStorage.setItem('reisekort', JSON.stringify({reisekort: [{navn: 'Kari Nordmann', polisenummer: 'R-1',
            dekning: 'Hele verden', gyldigTil: '2025-12-31'}]}));)");
    // The page is not loaded again after the writes, so it has to pick them up itself, and gets up
    // to 5 s for that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("[data-storage='country']") == "Norway"; }, 5000));
    EXPECT_EQ(text("[data-storage='wa_uid']"), "Ab3dE9");
    EXPECT_EQ(text("[data-kunde='partref']"), "1000234567");
    EXPECT_EQ(text("[data-kunde='kundeforhold']"), "1;3");
    EXPECT_TRUE(text("#reisekort-liste").contains("Kari Nordmann"));
    // Local storage outlasts the page, so the customer's values would otherwise still be there for
    // a later load from the same host.
    view.evaluateJavaScriptAndWait("localStorage.clear()");
}

TEST_F(CardPages, LinksFromTheWebHostAreActedOn)
{
    ASSERT_TRUE(load(*screen.cards.at(1)->detailURL()));
    const QString cards = Constants::URLs::BASE() + "_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/";
    EXPECT_EQ(click("lenke-meld-skade"), QStringList{"insurance list"});
    EXPECT_EQ(click("lenke-browser"), QStringList{"browser " + cards + "kontakt/index.html"});
    EXPECT_EQ(click("lenke-browser-annen"), QStringList{"open https://annen.example/om-oss"});
    EXPECT_EQ(click("lenke-browser-external"), QStringList{"open " + cards + "kontakt/index.html"});
    EXPECT_EQ(click("lenke-reisekort"), QStringList{"card 2 " + cards + "reisekort/detalj.html?land=se"});
    EXPECT_EQ(click("lenke-bankapp"), QStringList{"open svkb:"});
    EXPECT_EQ(view.url(), *screen.cards.at(1)->detailURL()) << "no app link is loaded";
}

TEST_F(CardPages, TheSameLinksFromAnotherHostAreRefused)
{
    // The exchange-rate host reaches the same sandbox, so it serves the same page from another host.
    const QUrl foreign("https://" + QUrl(Constants::URLs::EXCHANGE_RATES()).host()
                       + "/_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/velkommen/detalj.html");
    ASSERT_TRUE(load(foreign));
    // click() also checks that the link reached the decision, so an empty list here means a
    // refusal and not a link that did nothing when clicked.
    for (const char *id : {"lenke-meld-skade", "lenke-reisekort", "lenke-bankapp", "lenke-browser-annen"})
        EXPECT_EQ(click(QString::fromLatin1(id)), QStringList()) << id;
    EXPECT_EQ(view.url(), foreign);
}

} // namespace cardpagestest
