// The insurer's session endpoints: device registration and removal, ping, logout page, and a
// simulated BankID web login that ends on the login success page with a session cookie. (The CSRF
// token comes from the insurer API's routes, whose answer PUT /__sandbox/claimkit/csrf sets.)
// The sessions and devices are the SessionStore's (kept across runs when the sandbox is given a
// file). Tests steer failures through GET /__sandbox/session?register=..&logout=..&ping=.. (see below);
// its answer lists the devices registered and, in order, every removal with whether it came with a
// web session of the sign-in that registered its device ("removals": [{"device", "withSession"}]).

#include "Routes.h"
#include "SessionStore.h"

#include <httplib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace sessionroutes {

namespace {

const char kSessionCookie[] = "PD-S-SESSION-ID";

struct SessionState {
    std::mutex mutex;
    // Failure modes, "ok" when normal:
    //   register: ok | json | status201 | error500 | empty | badutf8 | slow
    //   logout:   ok | error500
    //   remove:   ok | error500 | error403 | notfound | slow (answered 3 s late, the device then removed)
    //             | late504 (a gateway's time-out: answered 504 at once, the device removed 3 s later)
    //             | statusNNN (answered NNN at once, nothing removed)
    //   ping:     ok | vedlikehold (a gateway's maintenance page, sent with 200, in place of every
    //             ping's answer; no session opened)
    std::string registerMode = "ok";
    std::string logoutMode = "ok";
    std::string removeMode = "ok";
    std::string pingMode = "ok";
};

SessionState &state()
{
    static SessionState instance;
    return instance;
}

// The removals that the back end behind a gateway carries out after the gateway has answered: each
// device with the time it goes. Carried out as the store is next used once their time has come
// (every route reads it), so no thread of their own outlives the server.
struct LateRemovals {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> due;
};

LateRemovals &lateRemovals()
{
    static LateRemovals instance;
    return instance;
}

std::string randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return raw.toHex().toStdString();
}

std::string sessionOf(const httplib::Request &request)
{
    const std::string cookies = request.get_header_value("Cookie");
    const std::string prefix = std::string(kSessionCookie) + "=";
    size_t position = 0;
    while (position < cookies.size()) {
        size_t end = cookies.find(';', position);
        if (end == std::string::npos)
            end = cookies.size();
        std::string pair = cookies.substr(position, end - position);
        pair.erase(0, pair.find_first_not_of(' '));
        if (pair.rfind(prefix, 0) == 0)
            return pair.substr(prefix.size());
        position = end + 1;
    }
    return {};
}

sandbox::SessionStore &store()
{
    LateRemovals &late = lateRemovals();
    std::lock_guard lock(late.mutex);
    const auto now = std::chrono::steady_clock::now();
    for (auto it = late.due.begin(); it != late.due.end();) {
        if (it->second <= now) {
            sandbox::SessionStore::shared().removeDevice(it->first);
            it = late.due.erase(it);
        } else {
            ++it;
        }
    }
    return sandbox::SessionStore::shared();
}

bool hasWebSession(const httplib::Request &request)
{
    return store().hasSession(sessionOf(request));
}

// The app's own requests carry the session token of a registered device instead of the web session.
bool hasKnownToken(const httplib::Request &request)
{
    return store().knowsToken(request.get_header_value("token"));
}

bool hasSession(const httplib::Request &request)
{
    return hasWebSession(request) || hasKnownToken(request);
}

void setSessionCookie(httplib::Response &response, const std::string &session)
{
    response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + session + "; Path=/; Secure; HttpOnly");
}

void redirect(httplib::Response &response, const std::string &location)
{
    response.status = 302;
    response.set_header("Location", location);
    response.set_content("", "text/plain");
}

// Where the login service sends a visitor without a session.
void redirectToLogin(const httplib::Request &request, httplib::Response &response)
{
    const QString target = QString::fromStdString(request.target);
    redirect(response, "/eai/op?TAM_OP=login&valgt_login=privat.BID&URL="
                           + QUrl::toPercentEncoding(target).toStdString());
}

} // namespace

SANDBOX_ROUTES(sessionRoutes)
{
    server.Get("/__sandbox/session", [](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard lock(state().mutex);
        if (request.has_param("reset")) {
            state().registerMode = state().logoutMode = state().removeMode = state().pingMode = "ok";
            {
                std::lock_guard late(lateRemovals().mutex);
                lateRemovals().due.clear();
            }
            store().clear();
        }
        if (request.has_param("register"))
            state().registerMode = request.get_param_value("register");
        if (request.has_param("logout"))
            state().logoutMode = request.get_param_value("logout");
        if (request.has_param("remove"))
            state().removeMode = request.get_param_value("remove");
        if (request.has_param("ping"))
            state().pingMode = request.get_param_value("ping");
        // A web session as the BankID login would make it, for tests that skip the login pages.
        std::string newSession;
        if (request.has_param("newsession"))
            newSession = store().openSession();
        QJsonObject devices;
        for (const auto &[device, name] : store().deviceNames())
            devices.insert(QString::fromStdString(device), QString::fromStdString(name));
        QJsonArray removals;
        for (const sandbox::SessionStore::Removal &removal : store().removals())
            removals.append(QJsonObject{{"device", QString::fromStdString(removal.device)}, {"withSession", removal.withSession}});
        const QJsonObject body{{"register", QString::fromStdString(state().registerMode)},
                               {"logout", QString::fromStdString(state().logoutMode)},
                               {"ping", QString::fromStdString(state().pingMode)},
                               {"sessions", store().sessionCount()},
                               {"devices", devices},
                               {"removals", removals},
                               {"newSession", QString::fromStdString(newSession)}};
        sandbox::sendJson(response, QJsonDocument(body).toJson(QJsonDocument::Compact));
    });

    server.Post(R"(/ip-web/kunde/devicer/([^/]+)/(.+))", [](const httplib::Request &request, httplib::Response &response) {
        const std::string device = request.matches[1];
        const std::string name = request.matches[2];
        std::string mode;
        {
            std::lock_guard lock(state().mutex);
            mode = state().registerMode;
            if (request.get_header_value("X-Requested-By").empty()) {
                sandbox::sendText(response, "Mangler CSRF-token", "text/plain; charset=utf-8", 403);
                return;
            }
        }
        if (!hasSession(request)) {
            sandbox::sendText(response, "Ikke innlogget", "text/plain; charset=utf-8", 401);
            return;
        }
        if (mode == "slow")
            std::this_thread::sleep_for(std::chrono::seconds(5));
        if (mode == "error500") {
            sandbox::sendText(response, "<feil/>", "application/xml", 500);
            return;
        }
        if (mode == "empty") {
            sandbox::sendText(response, "", "application/xml");
            return;
        }
        if (mode == "badutf8") {
            sandbox::sendText(response, QByteArray("\xff\xfe\xfd"), "application/xml");
            return;
        }
        const std::string token = randomHex(24);
        store().registerDevice(device, name, token, sessionOf(request));
        if (mode == "json")
            sandbox::sendText(response, QByteArray::fromStdString(token), "application/json");
        else if (mode == "status201")
            sandbox::sendText(response, QByteArray::fromStdString(token), "application/xml", 201);
        else
            sandbox::sendText(response, QByteArray::fromStdString(token), "application/xml;charset=UTF-8");
    });

    server.Delete(R"(/ip-web/kunde/devicer/([^/]+)/)", [](const httplib::Request &request, httplib::Response &response) {
        const std::string device = request.matches[1];
        // A back end that checks the removal's web session against the registration's would refuse
        // one without it; this one answers as before, and notes it for the tests.
        store().noteRemoval(device, sessionOf(request));
        std::string mode;
        {
            std::lock_guard lock(state().mutex);
            mode = state().removeMode;
        }
        if (mode == "slow")
            std::this_thread::sleep_for(std::chrono::seconds(3));
        std::lock_guard lock(state().mutex);
        if (request.get_header_value("X-Requested-By").empty() || mode == "error403") {
            sandbox::sendText(response, "Mangler CSRF-token", "text/plain; charset=utf-8", 403);
            return;
        }
        if (mode == "error500") {
            sandbox::sendText(response, "<feil/>", "application/xml", 500);
            return;
        }
        if (mode == "notfound") {
            sandbox::sendText(response, "Ukjent enhet", "text/plain; charset=utf-8", 404);
            return;
        }
        if (mode == "late504") {
            {
                std::lock_guard late(lateRemovals().mutex);
                lateRemovals().due.emplace_back(device, std::chrono::steady_clock::now() + std::chrono::seconds(3));
            }
            sandbox::sendText(response, "Gateway Timeout", "text/plain; charset=utf-8", 504);
            return;
        }
        if (mode.rfind("status", 0) == 0) {
            sandbox::sendText(response, "Svar " + QByteArray::fromStdString(mode.substr(6)), "text/plain; charset=utf-8",
                              std::atoi(mode.c_str() + 6));
            return;
        }
        store().removeDevice(device);
        response.status = 204;
    });

    // Private area: answered with a session, otherwise sent to the login service.
    // The ping renews the web session: a request it accepts by its session token alone gets a fresh
    // web session, whose cookie lets the requests that follow without the token (the card deck) in.
    server.Get(R"(/ip-web/kunde/ping)", [&context](const httplib::Request &request, httplib::Response &response) {
        std::string mode;
        {
            std::lock_guard lock(state().mutex);
            mode = state().pingMode;
        }
        if (mode == "vedlikehold") {
            sandbox::sendFixture(context, response, QStringLiteral("kortstokk/vedlikehold.html"), "text/html; charset=utf-8");
            return;
        }
        if (!hasWebSession(request)) {
            if (!hasKnownToken(request))
                return redirectToLogin(request, response);
            const std::string session = store().openSession();
            store().tieSession(request.get_header_value("token"), session);
            setSessionCookie(response, session);
        }
        sandbox::sendJson(response, R"({"status":"ok"})");
    });
    server.Get(R"(/ip-web/kunde/oversikt)", [&context](const httplib::Request &request, httplib::Response &response) {
        if (!hasSession(request))
            return redirectToLogin(request, response);
        sandbox::sendFixture(context, response, QStringLiteral("session/cards/oversikt.html"), "text/html; charset=utf-8");
    });
    // The page the web login lands on once it has succeeded. The risks' paths below it are the
    // insurer API's (InsurerApiRoutes.cpp), whichever route is installed first.
    server.Get(R"(/ip-web/forsikringer/(?![^/]+/risikoer/[^/]+$)(.*))", [](const httplib::Request &request, httplib::Response &response) {
        if (!hasSession(request))
            return redirectToLogin(request, response);
        sandbox::sendText(response, "<html><body><h1>Du er logget inn</h1></body></html>", "text/html; charset=utf-8");
    });
    // A private address whose session the back end has ended.
    server.Get(R"(/ip-web/kunde/utlopt)", [](const httplib::Request &, httplib::Response &response) {
        redirect(response, "/eai/feil?ERROR_CODE=GAT-03");
    });
    server.Get(R"(/eai/feil)", [](const httplib::Request &, httplib::Response &response) {
        sandbox::sendText(response, "<html><body>Økten er utløpt</body></html>", "text/html; charset=utf-8");
    });

    // Public test card pages (stored by the app's response cache as public data).
    server.Get(R"(/_public/session-kort/([A-Za-z0-9_.-]+))", [&context](const httplib::Request &request, httplib::Response &response) {
        const QString name = QString::fromStdString(request.matches[1]);
        const char *type = name.endsWith(QLatin1String(".css")) ? "text/css; charset=utf-8"
            : name.endsWith(QLatin1String(".js"))               ? "application/javascript; charset=utf-8"
                                                                 : "text/html; charset=utf-8";
        sandbox::sendFixture(context, response, QStringLiteral("session/cards/") + name, type);
    });

    // The simulated BankID web login.
    server.Get("/eai/op", [&context](const httplib::Request &, httplib::Response &response) {
        sandbox::sendFixture(context, response, QStringLiteral("session/login.html"), "text/html; charset=utf-8");
    });
    server.Post("/eai/bankid", [](const httplib::Request &request, httplib::Response &response) {
        const std::string nationalId = request.get_param_value("fnr");
        if (nationalId.size() != 11) {
            redirect(response, "/eai/op?TAM_OP=login&feil=fnr");
            return;
        }
        setSessionCookie(response, store().openSession());
        std::string target = request.get_param_value("URL");
        // Only a local path is followed; anything else lands on the default success page.
        if (target.empty() || target[0] != '/' || (target.size() > 1 && target[1] == '/'))
            target = "/ip-web/forsikringer/ping?Applikasjon=INTERNETT";
        redirect(response, target);
    });
    server.Get(R"(/no/0/ajax/loginpage-bankid(-mobil)?)", [](const httplib::Request &, httplib::Response &response) {
        sandbox::sendText(response, "<html><body><a href=\"https://annen.example/\">Les mer om BankID</a></body></html>",
                          "text/html; charset=utf-8");
    });

    server.Get("/pkmslogout", [](const httplib::Request &request, httplib::Response &response) {
        std::string mode;
        {
            std::lock_guard lock(state().mutex);
            mode = state().logoutMode;
        }
        store().endSession(sessionOf(request));
        if (mode == "error500") {
            sandbox::sendText(response, "<html><body>Feil</body></html>", "text/html; charset=utf-8", 500);
            return;
        }
        response.set_header("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; Max-Age=0; Secure; HttpOnly");
        sandbox::sendText(response, "<html><body>Du er logget ut</body></html>", "text/html; charset=utf-8");
    });
}

} // namespace sessionroutes
