// Pages for the in-app browser's tests: a page of the web host with a link to a second page of the
// same host, a link to another host, a link that the host redirects to another host, and a form that
// goes to another host; and a page that frames another host's page. "Another host" is the
// exchange-rate host, which reaches this server too.
#include "Routes.h"

#include <httplib.h>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace browsertestroutes {

namespace {

const char kOtherHost[] = "https://valuta.solvarkin.test";

std::string page(const std::string &title, const std::string &body)
{
    return "<!doctype html><html lang=\"nb\"><head><meta charset=\"utf-8\"><title>" + title
        + "</title></head><body><h1>" + title + "</h1>" + body + "</body></html>";
}

} // namespace

SANDBOX_ROUTES(browserTestRoutes)
{
    server.Get("/nettleser/start.html", [](const httplib::Request &, httplib::Response &response) {
        const std::string other = kOtherHost;
        response.set_content(
            page("Første side",
                 "<p><a id=\"same\" href=\"/nettleser/andre.html\">Neste side</a></p>"
                 "<p><a id=\"other\" href=\"" + other + "/nettleser/fremmed.html\">Annen vert</a></p>"
                 "<p><a id=\"redirect\" href=\"/nettleser/videre\">Videre</a></p>"
                 "<form id=\"form\" method=\"get\" action=\"" + other + "/nettleser/fremmed.html\">"
                 "<input name=\"q\" value=\"skjema\"><button type=\"submit\">Send</button></form>"),
            "text/html; charset=utf-8");
    });
    server.Get("/nettleser/andre.html", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(page("Andre side", "<p>Samme vert.</p>"), "text/html; charset=utf-8");
    });
    server.Get("/nettleser/fremmed.html", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(page("Fremmed side", "<p>En annen vert.</p>"), "text/html; charset=utf-8");
    });
    // A page of the web host framing a page of another host that follows an app link at once and
    // then tells the framing page so.
    server.Get("/nettleser/ramme.html", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(
            page("Ramme", "<script>window.addEventListener('message', function (event) {"
                          " if (event.data === 'fulgt') document.title = 'Fulgt'; });</script>"
                          "<iframe id=\"ramme\" src=\"" + std::string(kOtherHost) + "/nettleser/ramme-innhold.html\"></iframe>"),
            "text/html; charset=utf-8");
    });
    server.Get("/nettleser/ramme-innhold.html", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(page("Innhold", "<script>location.href = 'inapp://bankid';"
                                             " parent.postMessage('fulgt', '*');</script>"),
                             "text/html; charset=utf-8");
    });
    server.Get("/nettleser/videre", [](const httplib::Request &, httplib::Response &response) {
        response.set_redirect(std::string(kOtherHost) + "/nettleser/fremmed.html", 302);
    });
}

} // namespace browsertestroutes
