// Feeds arbitrary link texts to the rules of the card pages' links and checks their promises: a
// link of the app's schemes is never loaded and is acted on only from a page of the web host;
// query encoding is idempotent (escapes are not encoded twice); a browser link always becomes an
// http(s) address; a card link opens a card of the deck or nothing. The first byte picks the page
// the link is followed from; the rest, split at the first newline, is the link and a second text.
#include "app/cards/CardLinkRouter.h"
#include "app/cards/CardUrlSchemeHandler.h"
#include "app/cards/LinkText.h"
#include "app/cards/LoginLinkHandler.h"
#include "app/cards/SvkUrl.h"
#include "app/launch/DeepLink.h"
#include "app/shell/Constants.h"
#include "app/shell/UrlCategorizer.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "links: %s\n", what);
        std::abort();
    }
}

// Card links only (the other links report to usage tracking, which a fuzzer has no use for).
struct CardActions : svk::CardLinkActions {
    const svk::CardList *cards = nullptr;
    void pushInternalBrowser(const QUrl &) override { check(false, "a browser action from a card link"); }
    bool canOpenUrl(const QUrl &) override { return true; }
    void openUrl(const QUrl &) override { check(false, "an opened address from a card link"); }
    void openCard(qsizetype row, const svk::CardPtr &card) override
    {
        check(row >= 0 && row < cards->size(), "a card outside the deck");
        check(card && card->systemName() == cards->at(row)->systemName(), "another card than the named one");
        check(!card->detailURL() || card->detailURL()->isValid(), "an invalid detail address");
    }
    void presentInsuranceList(bool) override { check(false, "the claims framework from a card link"); }
};

const svk::CardList &deck()
{
    static const svk::CardList cards = [] {
        const QString base = svk::Constants::URLs::BASE();
        return svk::CardList{
            std::make_shared<const svk::Card>("Reise", QUrl(base + "reise"), QUrl(base + "reise/detalj?a=1#b"), false,
                                              "reisekort", 1),
            std::make_shared<const svk::Card>("Bank", QUrl(base + "bank"), std::nullopt, true, "bank", 2),
            std::make_shared<const svk::Card>("Kontakt", QUrl(base + "kontakt"), QUrl(base + "kontakt/detalj"), true,
                                              "kontakt", 3)};
    }();
    return cards;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("SolvarkinLinksFuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    const QString linkText = newline < 0 ? text : text.left(newline);
    const QString other = newline < 0 ? QString() : text.mid(newline + 1);
    const QUrl link(linkText);
    const QUrl pages[] = {QUrl(svk::Constants::URLs::BASE() + "kort/side.html"), QUrl("https://annen.example/side"),
                          QUrl(), QUrl(other)};
    const QUrl page = pages[data[0] % 4];

    using Route = svk::CardLinkRouter::Route;
    const Route route = svk::CardLinkRouter::route(link, page);
    if (svk::CardLinkRouter::isAppLinkScheme(link.scheme()))
        check(route != Route::Load, "an app link would load");
    else
        check(route == Route::Load, "an ordinary address would not load");
    if (route != Route::Load && route != Route::Refused)
        check(svk::CardLinkRouter::isWebHostPage(page), "a link acted on from outside the web host");

    CardActions actions;
    actions.cards = &deck();
    if (route == Route::CardLink)
        check(!svk::CardLinkRouter::shouldLoadRequest(link, page, deck(), actions), "a card link loads");
    for (const svk::CardPtr &card : deck()) {
        const svk::CardPtr copy = svk::CardUrlSchemeHandler::copyCard(card, link);
        check(copy && (!copy->detailURL() || copy->detailURL()->isValid()), "a card copy without a valid address");
    }

    const QString encoded = svk::LinkText::encodeForQuery(other);
    check(svk::LinkText::encodeForQuery(encoded) == encoded, "query encoding is not idempotent");
    if (const auto appended = svk::LinkText::appendingQuery(QUrl(linkText), encoded))
        check(appended->isValid(), "an appended query made an invalid address");
    const QString built = svk::SvkUrl::buildUrl(linkText, link.scheme());
    check(built.startsWith(QLatin1String("https://")) || built.startsWith(QLatin1String("http://")), "a browser link that is no web address");

    if (const svk::CardPtr card = svk::DeepLink::cardFromURL(linkText, deck()))
        check(card->systemName() == QLatin1String("reisekort") && card->detailURL() && card->detailURL()->isValid(),
              "a deep link to something else than a valid travel card");
    svk::UrlCategorizer::isPrivateAreaUrl(link);
    svk::UrlCategorizer::isLoginUrl(linkText);
    svk::UrlCategorizer::isExchangeRateUrl(link);
    const auto login = svk::LoginLinkHandler::decide(linkText, page, data[0] & 0x80);
    if (login.action != svk::LoginLinkHandler::Action::None)
        check(svk::CardLinkRouter::isWebHostPage(page) && linkText.startsWith(QLatin1String("inapp://")),
              "a login action from elsewhere");
    return 0;
}
