// The card decks and the travel card. The deck route answers the signed-in deck to a request that
// carries a web session cookie and the signed-out deck otherwise; the deck fixtures name the web
// host as "@WEB_HOST@", filled in from the request's Host header, so the cards point at whatever
// host the app reached the sandbox as. The card pages themselves are static files under
// fixtures/www/_public/shared/application/tarnvik-mobilapp-web/. Tests steer the answers through
// GET /__sandbox/kortstokk?deck=..&reisekort=.. (see below).

#include "Routes.h"

#include <httplib.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <mutex>
#include <string>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace kortstokkroutes {

namespace {

struct DeckState {
    std::mutex mutex;
    //   deck:      auto | innlogget | ikke-innlogget | error503 | vedlikehold (the maintenance page
    //              with 200) | blank (200, no body) | truncated | empty (no cards) | badcard
    //   reisekort: ok | error401 | error500 | html
    std::string deckMode = "auto";
    std::string reisekortMode = "ok";
};

DeckState &state()
{
    static DeckState instance;
    return instance;
}

bool hasCookie(const httplib::Request &request, const std::string &name)
{
    const std::string cookies = request.get_header_value("Cookie");
    const std::string prefix = name + "=";
    size_t position = 0;
    while (position < cookies.size()) {
        size_t end = cookies.find(';', position);
        if (end == std::string::npos)
            end = cookies.size();
        std::string pair = cookies.substr(position, end - position);
        pair.erase(0, pair.find_first_not_of(' '));
        if (pair.rfind(prefix, 0) == 0 && pair.size() > prefix.size())
            return true;
        position = end + 1;
    }
    return false;
}

bool signedIn(const httplib::Request &request)
{
    return hasCookie(request, "PD-S-SESSION-ID") || !request.get_header_value("token").empty();
}

// The host the client asked for, without a port.
QByteArray requestedHost(const httplib::Request &request)
{
    QByteArray host = QByteArray::fromStdString(request.get_header_value("Host"));
    const qsizetype colon = host.lastIndexOf(':');
    if (colon > 0 && !host.contains(']'))
        host.truncate(colon);
    return host.isEmpty() ? QByteArrayLiteral("localhost") : host;
}

QByteArray fixture(const sandbox::Context &context, const QString &relativePath)
{
    QFile file(context.fixturesDir + QLatin1Char('/') + relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray deck(const sandbox::Context &context, const httplib::Request &request, const char *name)
{
    QByteArray body = fixture(context, QStringLiteral("kortstokk/") + QString::fromLatin1(name));
    body.replace("@WEB_HOST@", requestedHost(request));
    return body;
}

} // namespace

SANDBOX_ROUTES(kortstokkRoutes)
{
    server.Get("/__sandbox/kortstokk", [](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard lock(state().mutex);
        if (request.has_param("reset")) {
            state().deckMode = "auto";
            state().reisekortMode = "ok";
        }
        if (request.has_param("deck"))
            state().deckMode = request.get_param_value("deck");
        if (request.has_param("reisekort"))
            state().reisekortMode = request.get_param_value("reisekort");
        const QJsonObject body{{"deck", QString::fromStdString(state().deckMode)},
                               {"reisekort", QString::fromStdString(state().reisekortMode)}};
        sandbox::sendJson(response, QJsonDocument(body).toJson(QJsonDocument::Compact));
    });

    server.Get("/system/applikasjoner/mobilapp-tarnvik/kortstokk", [&context](const httplib::Request &request,
                                                                              httplib::Response &response) {
        std::string mode;
        {
            std::lock_guard lock(state().mutex);
            mode = state().deckMode;
        }
        if (mode == "auto")
            mode = signedIn(request) ? "innlogget" : "ikke-innlogget";
        const char *xml = "application/xml; charset=utf-8";
        if (mode == "innlogget") {
            sandbox::sendText(response, deck(context, request, "innlogget.xml"), xml);
        } else if (mode == "error503") {
            sandbox::sendText(response, fixture(context, QStringLiteral("kortstokk/vedlikehold.html")),
                              "text/html; charset=utf-8", 503);
        } else if (mode == "vedlikehold") {
            sandbox::sendText(response, fixture(context, QStringLiteral("kortstokk/vedlikehold.html")),
                              "text/html; charset=utf-8");
        } else if (mode == "blank") {
            sandbox::sendText(response, QByteArray(), xml);
        } else if (mode == "truncated") {
            const QByteArray whole = deck(context, request, "ikke-innlogget.xml");
            sandbox::sendText(response, whole.left(whole.size() / 2), xml);
        } else if (mode == "empty") {
            sandbox::sendText(response, "<?xml version=\"1.0\"?><config><cards/></config>", xml);
        } else if (mode == "badcard") {
            QByteArray body = deck(context, request, "ikke-innlogget.xml");
            body.replace("<priority>90</priority>", "<priority>-1</priority>");
            sandbox::sendText(response, body, xml);
        } else {
            sandbox::sendText(response, deck(context, request, "ikke-innlogget.xml"), xml);
        }
    });

    // The customer's travel cards: private data, answered with a session (cookie or token).
    server.Get("/ip-web/reisekort/", [&context](const httplib::Request &request, httplib::Response &response) {
        std::string mode;
        {
            std::lock_guard lock(state().mutex);
            mode = state().reisekortMode;
        }
        if (mode == "html") {
            sandbox::sendText(response, "<html><body>Logg inn</body></html>", "text/html; charset=utf-8");
            return;
        }
        if (mode == "error500") {
            sandbox::sendJson(response, R"({"feil":"Teknisk feil","kundeId":"00000000000"})", 500);
            return;
        }
        if (mode == "error401" || !signedIn(request)) {
            sandbox::sendJson(response, R"({"feil":"Ikke innlogget"})", 401);
            return;
        }
        sandbox::sendJson(response, fixture(context, QStringLiteral("kortstokk/reisekort.json")));
    });
}

} // namespace kortstokkroutes
