/*
 * Tests the rules for links on card pages and for sorting addresses, without a web view. A link
 * and the address of its page go to the rules; where a link is acted on, the action reaches a
 * recorder that writes it down as text, and the test compares the recorded list with the expected
 * one. The sign-in rules and the address categories return an answer instead and carry nothing
 * out.
 */
#include "CardsTestSupport.h"

#include <app/cards/CardLinkRouter.h>
#include <app/cards/CardUrlSchemeHandler.h>
#include <app/cards/LoginLinkHandler.h>
#include <app/cards/SvkUrl.h>
#include <app/shell/Constants.h>
#include <app/shell/UrlCategorizer.h>

using namespace svk;
using cardstest::card;
using Route = CardLinkRouter::Route;

namespace {

const QString base = Constants::URLs::BASE();
const QUrl webPage(base + "_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/velkommen/detalj.html");

// The screens' side of the links, as the detail screen would see them.
struct RecordedActions : CardLinkActions {
    // Questions and actions go into one list in the order they come, so a comparison also proves
    // that canOpen was asked before open.
    QStringList calls;
    QStringList openable; // schemes the system can open
    void pushInternalBrowser(const QUrl &url) override { calls << "browser " + url.toString(); }
    bool canOpenUrl(const QUrl &url) override
    {
        calls << "canOpen " + url.toString();
        return openable.contains(url.scheme());
    }
    void openUrl(const QUrl &url) override { calls << "open " + url.toString(); }
    void openCard(qsizetype row, const CardPtr &c) override
    {
        // The two texts are filled in by one arg call, so an escape such as %20 in the address is
        // not taken for a place marker. FullyEncoded keeps such escapes visible, and a dash stands
        // for a card with no detail address.
        calls << QStringLiteral("card %1 %2 %3").arg(row).arg(c->systemName(), c->detailURL() ? c->detailURL()->toString(QUrl::FullyEncoded) : "-");
    }
    void presentInsuranceList(bool animated) override { calls << QStringLiteral("insurance list %1").arg(animated); }
};

} // namespace

// The route depends on link and page together: the same svk-open-app link is an AppLink from the
// web page and Refused from another host, while an ordinary address loads from the other host too.
TEST(CardLinks, RoutesByPageOrigin)
{
    struct Case {
        const char *link;
        QUrl page;
        Route route;
    };
    const QUrl otherHost("https://annen.example/side.html");
    const QUrl plainHttp(QStringLiteral("http://") + Constants::WEB_HOST() + "/side.html");
    const Case cases[] = {
        {"https://annen.example/", webPage, Route::Load},
        {"http://annen.example/", otherHost, Route::Load},
        {"tel:21496000", webPage, Route::Load},
        {"browser:www.solvarkin.test/a", webPage, Route::BrowserLink},
        {"browser-external:annen.example/a", webPage, Route::BrowserLink},
        {"svk-open:reisekort?land=se", webPage, Route::CardLink},
        {"svk-open-app:solvarkin-meld-skade", webPage, Route::AppLink},
        {"svk-open-app:solvarkin-meld-skade", otherHost, Route::Refused},
        {"svk-open:reisekort", otherHost, Route::Refused},
        {"browser-external:annen.example/a", otherHost, Route::Refused},
        {"svk-open-app:solvarkin-bank-app", plainHttp, Route::Refused},
        {"svk-open-app:solvarkin-bank-app", QUrl(), Route::Refused},
        {"svk-open-app:solvarkin-bank-app", QUrl("https://www.solvarkin.test.annen.example/"), Route::Refused},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardLinkRouter::route(QUrl(c.link), c.page), c.route) << c.link << " from " << c.page.toString().toStdString();

    // A refused link is neither acted on nor loaded.
    RecordedActions actions;
    // False alone does not show a refusal, since a link that was acted on returns it as well; the
    // empty list of calls does.
    EXPECT_FALSE(CardLinkRouter::shouldLoadRequest(QUrl("svk-open-app:solvarkin-meld-skade"), otherHost, {}, actions));
    EXPECT_TRUE(actions.calls.isEmpty());
    EXPECT_TRUE(CardLinkRouter::shouldLoadRequest(QUrl("https://annen.example/"), webPage, {}, actions));
}

TEST(CardLinks, BrowserLinks)
{
    struct Case {
        const char *text;
        const char *scheme;
        const char *built;
    };
    const Case conversions[] = {
        {"browser:www.solvarkin.test/a?b=1#c", "browser", "https://www.solvarkin.test/a?b=1#c"},
        {"browser://www.solvarkin.test/a", "browser", "https://www.solvarkin.test/a"},
        {"browser:https://x.example/", "browser", "https://x.example/"},
        {"browser://http://x.example/", "browser", "http://x.example/"},
        {"browser:HTTP://x.example/", "browser", "https://HTTP://x.example/"},
        {"x.example/a", "", "https://x.example/a"},
        {"browser-external:x.example", "browser-external", "https://x.example"},
    };
    for (const Case &c : conversions)
        EXPECT_EQ(SvkUrl::buildUrl(QString::fromLatin1(c.text), QString::fromLatin1(c.scheme)), QString::fromLatin1(c.built)) << c.text;

    RecordedActions actions;
    actions.openable = {"https"};
    const QString host = Constants::WEB_HOST();
    // A browser link to the web host stays in the internal browser with no canOpen question, one
    // to another host goes to the system, and browser-external goes to the system even for the web
    // host.
    CardLinkRouter::shouldLoadRequest(QUrl("browser:" + host + "/side"), webPage, {}, actions);
    CardLinkRouter::shouldLoadRequest(QUrl("browser:annen.example/side"), webPage, {}, actions);
    CardLinkRouter::shouldLoadRequest(QUrl("browser-external:" + host + "/side"), webPage, {}, actions);
    EXPECT_EQ(actions.calls, QStringList({"browser https://" + host + "/side", "canOpen https://annen.example/side",
                                          "open https://annen.example/side", "canOpen https://" + host + "/side",
                                          "open https://" + host + "/side"}));

    actions.calls.clear();
    actions.openable.clear();
    CardLinkRouter::shouldLoadRequest(QUrl("browser-external:annen.example/side"), webPage, {}, actions);
    EXPECT_EQ(actions.calls, QStringList({"canOpen https://annen.example/side"})) << "nothing opens; URL1 is reported";
}

TEST(CardLinks, CardLinksOpenTheNamedCard)
{
    // Two cards are named reisekort, in rows 1 and 4 counted from 0, and the cases expect row 1,
    // so the earlier one wins. The bank address already has a query, to show how the link's
    // parameters are joined on.
    const CardList cards{card("velkommen"), card("reisekort", {}, QUrl(base + "reise/detalj.html")),
                         card("bank", {}, QUrl(base + "bank/detalj.html?konto=1")), card("kontakt"),
                         card("reisekort", {}, QUrl(base + "annen"))};
    struct Case {
        const char *link;
        QByteArray opened; // empty for nothing
    };
    const QByteArray b = base.toUtf8();
    // The link's parameters are added to the card's address: after ?konto=1, ?fra=kort becomes
    // &fra=kort. The escape %41 comes out as the letter A, while those for æ and the space stay. A
    // card with no detail address still opens, without the parameters.
    const Case cases[] = {
        {"svk-open:reisekort", "card 1 reisekort " + b + "reise/detalj.html"},
        {"svk-open:reisekort?land=se", "card 1 reisekort " + b + "reise/detalj.html?land=se"},
        {"svk-open:bank?fra=kort", "card 2 bank " + b + "bank/detalj.html?konto=1&fra=kort"},
        {"svk-open:reisekort?a=%41", "card 1 reisekort " + b + "reise/detalj.html?a=A"},
        {"svk-open:reisekort?navn=%C3%A6%20b", "card 1 reisekort " + b + "reise/detalj.html?navn=%C3%A6%20b"},
        {"svk-open:kontakt?x=1", "card 3 kontakt -"},
        {"svk-open:name?x=1?y=2", ""},
        {"svk-open://reisekort", ""},
        {"svk-open:finnes-ikke", ""},
    };
    for (const Case &c : cases) {
        RecordedActions actions;
        // The answer is false even when no card has the name, so an unknown card link is not
        // loaded as a page either.
        EXPECT_FALSE(CardLinkRouter::shouldLoadRequest(QUrl(c.link), webPage, cards, actions));
        EXPECT_EQ(actions.calls, c.opened.isEmpty() ? QStringList() : QStringList{QString::fromUtf8(c.opened)}) << c.link;
    }
    // With two question marks the split is at the last one: the name keeps ?x=1 and only ?y=2
    // counts as parameters.
    EXPECT_EQ(CardUrlSchemeHandler::stripQueryParametersFromUrl(QUrl("svk-open:name?x=1?y=2")), "name?x=1");
    EXPECT_EQ(CardUrlSchemeHandler::getQueryParametersFromUrl(QUrl("svk-open:name?x=1?y=2")), "?y=2");
    EXPECT_FALSE(CardUrlSchemeHandler::urlHasQueryParams(QUrl("svk-open:name")));
}

TEST(CardLinks, AppLinks)
{
    struct Case {
        const char *link;
        QStringList openable;
        QStringList calls;
    };
    const QString store = Constants::BANK_APP_STORE_URL().toString();
    // The bank link asks whether svkb: can be opened, and if not, opens the store address with no
    // further question. With a double slash or an unknown name nothing is called.
    const Case cases[] = {
        {"svk-open-app:solvarkin-bank-app", {"svkb"}, {"canOpen svkb:", "open svkb:"}},
        {"svk-open-app:solvarkin-bank-app", {}, {"canOpen svkb:", "open " + store}},
        {"svk-open-app:solvarkin-meld-skade", {}, {"insurance list 1"}},
        {"svk-open-app://solvarkin-bank-app", {"svkb"}, {}},
        {"svk-open-app:annet", {"svkb"}, {}},
    };
    for (const Case &c : cases) {
        RecordedActions actions;
        actions.openable = c.openable;
        EXPECT_FALSE(CardLinkRouter::shouldLoadRequest(QUrl(c.link), webPage, {}, actions));
        EXPECT_EQ(actions.calls, c.calls) << c.link;
    }
}

TEST(CardLinks, LoginCardLinks)
{
    using Action = LoginLinkHandler::Action;
    struct Case {
        const char *link;
        QUrl page;
        bool connected;
        Action action;
        // Read by action: the sign-in method's name for Login, a part of the message for Alert,
        // and not looked at for the others.
        const char *methodOrAlert;
        bool signedIn = false;
    };
    // The link's host picks the action. A path or query after it changes nothing, but a port does:
    // bankid:443 gives None. Without a connection both sign-in and logout become an alert, except
    // that a sign-in link stays None for a customer already signed in.
    const Case cases[] = {
        {"inapp://bankid", webPage, true, Action::Login, "BankId"},
        {"inapp://bankidmobil", webPage, true, Action::Login, "BankId Mobil"},
        {"inapp://bankid", webPage, false, Action::Alert, "logge inn"},
        {"inapp://logout", webPage, true, Action::Logout, ""},
        {"inapp://logout", webPage, false, Action::Alert, "logge ut"},
        {"inapp://bankidmobil/start?x=1", webPage, true, Action::Login, "BankId Mobil"},
        {"inapp://annet", webPage, true, Action::None, ""},
        {"inapp:", webPage, true, Action::None, ""},
        {"inapp:bankid", webPage, true, Action::None, ""},
        // Host and scheme as written: another letter case is another link.
        {"inapp://BANKID", webPage, true, Action::None, ""},
        {"inapp://BankIdMobil", webPage, true, Action::None, ""},
        {"inapp://Logout", webPage, false, Action::None, ""},
        {"INAPP://bankid", webPage, true, Action::None, ""},
        {"inapp://bankid:443", webPage, true, Action::None, ""},
        {"https://www.solvarkin.test/bankid", webPage, true, Action::None, ""},
        {"inapp://logout", QUrl("https://annen.example/"), true, Action::None, ""},
        // Signed in: no second sign-in, offline or not; the logout as before.
        {"inapp://bankid", webPage, true, Action::None, "", true},
        {"inapp://bankidmobil", webPage, true, Action::None, "", true},
        {"inapp://bankid", webPage, false, Action::None, "", true},
        {"inapp://logout", webPage, true, Action::Logout, "", true},
        {"inapp://logout", webPage, false, Action::Alert, "logge ut", true},
    };
    for (const Case &c : cases) {
        const auto decision = LoginLinkHandler::decide(QString::fromLatin1(c.link), c.page, c.connected, c.signedIn);
        EXPECT_EQ(decision.action, c.action) << c.link << (c.signedIn ? " signed in" : "");
        if (c.action == Action::Login) {
            EXPECT_EQ(decision.loginMethod->name, QString::fromLatin1(c.methodOrAlert));
        }
        if (c.action == Action::Alert) {
            EXPECT_EQ(decision.alertTitle, "OBS!");
            EXPECT_EQ(decision.alertButton, "Lukk");
            EXPECT_TRUE(decision.alertMessage.contains(QString::fromLatin1(c.methodOrAlert))) << decision.alertMessage.toStdString();
        }
    }
}

TEST(CardLinks, UrlCategories)
{
    const QString host = Constants::WEB_HOST();
    struct Case {
        QString address;
        bool privateArea, login, exchangeRate;
    };
    // A private address needs https, the web host and a path in the expected letter case, so
    // IP-WEB and plain http both fail. An empty address belongs to no category.
    const Case cases[] = {
        {base + "ip-web/reisekort/", true, false, false},
        {base + "vaz-rozoriz/side", true, false, false},
        {base + "rud-rozoriz/side", true, false, false},
        {"https://" + host.toUpper() + "/rud-rozoriz/side", true, false, false}, // the URL type lowers the host
        {base + "eai/op?TAM_OP=login", false, true, false},
        {base + "IP-WEB/reisekort/", false, false, false},
        {base + "_public/side", false, false, false},
        {"http://" + host + "/ip-web/", false, false, false},
        {"https://annen.example/ip-web/", false, false, false},
        {Constants::URLs::EXCHANGE_RATES() + "/kurser", false, false, true},
        {QString(), false, false, false},
    };
    for (const Case &c : cases) {
        const QUrl url(c.address);
        EXPECT_EQ(UrlCategorizer::isPrivateAreaUrl(url), c.privateArea) << c.address.toStdString();
        EXPECT_EQ(UrlCategorizer::isLoginUrl(url), c.login) << c.address.toStdString();
        EXPECT_EQ(UrlCategorizer::isExchangeRateUrl(url), c.exchangeRate) << c.address.toStdString();
    }
    // Written text is taken as it stands: a host in capitals is no prefix match.
    EXPECT_FALSE(UrlCategorizer::isPrivateAreaUrl("https://" + host.toUpper() + "/rud-rozoriz/side"));
}
