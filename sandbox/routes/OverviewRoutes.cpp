// The insurance overview's back end in the shapes a customer can meet, below
// /__sandbox/overview/<case>/ip-web/: a test or a demo screen points the framework's base URL
// there. Cases: "empty" (a customer without insurances or claims), "unauthorized" (401 on
// everything), "server-error" (500 on everything), "wrong-shape" (objects where lists belong and
// the other way round), "foreign-risk" (an insurance whose one risk is of a product the list does
// not show, and a claim of a status the list does not know).
#include "Routes.h"

#include <httplib.h>

#include <string>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace overviewroutes {

namespace {

void customer(const sandbox::Context &context, httplib::Response &response)
{
    sandbox::sendFixture(context, response, QStringLiteral("ip-web/Customer.json"), "application/json; charset=utf-8");
}

} // namespace

SANDBOX_ROUTES(overviewRoutes)
{
    const std::string prefix = "/__sandbox/overview/([a-z-]+)/ip-web/";
    server.Get(prefix + "kunde", [&context](const httplib::Request &request, httplib::Response &response) {
        const std::string variant = request.matches[1];
        if (variant == "unauthorized")
            sandbox::sendJson(response, R"({"feil":"Ikke innlogget"})", 401);
        else if (variant == "server-error")
            sandbox::sendJson(response, R"({"feil":"Intern feil"})", 500);
        else if (variant == "wrong-shape")
            sandbox::sendJson(response, R"(["ikke en kunde"])");
        else
            customer(context, response);
    });
    server.Get(prefix + "forsikringer", [](const httplib::Request &request, httplib::Response &response) {
        const std::string variant = request.matches[1];
        if (variant == "unauthorized")
            sandbox::sendJson(response, R"({"feil":"Ikke innlogget"})", 401);
        else if (variant == "server-error")
            sandbox::sendJson(response, R"({"feil":"Intern feil"})", 500);
        else if (variant == "wrong-shape")
            sandbox::sendJson(response, R"({"forsikringer":"ingen liste"})");
        else if (variant == "foreign-risk")
            sandbox::sendJson(response, R"([{"beskrivelse":"Husforsikring","risikoer":[{"risikonummer":"555",
                "produktrisikonummer":"9999","forsikringsnummer":"900","gjeldertildato":1893456000000,"dekninger":[]}]}])");
        else
            sandbox::sendJson(response, "[]");
    });
    server.Get(prefix + "forsikringer/([^/]+)/risikoer/([^/]+)", [](const httplib::Request &request, httplib::Response &response) {
        if (request.matches[1] == "foreign-risk")
            sandbox::sendJson(response, R"({"risikonummer":"555","produktrisikonummer":"9999","forsikringsnummer":"900",
                "gjeldertildato":1893456000000,"dekninger":[]})");
        else
            sandbox::sendJson(response, R"({"feil":"Ukjent risiko"})", 404);
    });
    server.Get(prefix + "skader", [](const httplib::Request &request, httplib::Response &response) {
        const std::string variant = request.matches[1];
        if (variant == "unauthorized")
            sandbox::sendJson(response, R"({"feil":"Ikke innlogget"})", 401);
        else if (variant == "server-error")
            sandbox::sendJson(response, R"({"feil":"Intern feil"})", 500);
        else if (variant == "wrong-shape")
            sandbox::sendJson(response, R"({"skader":"ingen liste"})");
        else if (variant == "foreign-risk")
            sandbox::sendJson(response, R"([{"forsikringsnr":"900","lopenr":"1","risikonr":"555","meldtdato":1790985600000,
                "avsluttet":false,"active":true,"status":"UKJENT_STATUS"}])");
        else
            sandbox::sendJson(response, "[]");
    });
}

} // namespace overviewroutes
