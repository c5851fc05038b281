// The car chat's back end answering in odd shapes, for the tests of what a customer sees then. A
// test points the framework's base address at /odd-car-answers/<shape>/ (logged like the back end's
// own routes), and the car routes under it answer:
//   empty: a workshop case with no workshops (rental terms without car-plus), no glass workshops;
//   bad:   workshops without positions and with phone numbers that are no phone numbers;
//   array: a list where the workshop case is an object.
// The CSRF token and the order confirmation answer as the real routes do; the requests are checked
// as there.
#include "ChatRequestChecks.h"
#include "RequestChecks.h"
#include "Routes.h"

#include <httplib.h>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace carroutes {

namespace {

const char *const kEmptyCase = R"({"id":"PSV-EMPTY","chooseWorkshop":true,"workshops":[],
  "rentalInfo":{"carPlusCoverage":false,"availableRentalClasses":[{"type":"B","costPerDay":"395"}]}})";

const char *const kBadWorkshops = R"([
  {"id":"W-BAD-1","name":"Verksted uten kart","address":"Ukjent vei 1","zipCode":"0580","city":"OSLO","phone":"ring oss"},
  {"id":7,"name":"Feil id","address":"","zipCode":"","city":"","phone":"22000000"},
  {"id":"W-BAD-2","name":"Verksted med tekst","address":"Veien 2","zipCode":"0580","city":"OSLO","phone":"tel:22;x","latitude":"59.9"}
])";

std::string shapeOf(const httplib::Request &request)
{
    return request.matches[1];
}

} // namespace

SANDBOX_ROUTES(carRoutes)
{
    const std::string base = "/odd-car-answers/(empty|bad|array)/ip-web/";
    const std::string segment = "([^/]+)";
    server.Get(base + "kunde/csrf-token", [](const httplib::Request &, httplib::Response &response) {
        sandbox::sendText(response, "<csrfToken><value>sandbox-csrf-token</value></csrfToken>", "application/xml; charset=utf-8");
    });
    server.Post(base + "skader/psv/" + segment + "/" + segment + "/mv", [](const httplib::Request &request, httplib::Response &response) {
        if (auto fault = sandbox::checks::psvCaseFault(request, 2))
            return sandbox::checks::refuse(response, *fault);
        const std::string shape = shapeOf(request);
        if (shape == "array")
            sandbox::sendJson(response, "[]");
        else if (shape == "empty")
            sandbox::sendJson(response, kEmptyCase);
        else
            sandbox::sendJson(response, QByteArray(R"({"id":"PSV-BAD","chooseWorkshop":true,"workshops":)") + kBadWorkshops + "}");
    });
    server.Post(base + "skader/psv/" + segment + "/" + segment + "/" + segment + "/verksted",
                [](const httplib::Request &request, httplib::Response &response) {
                    if (auto fault = sandbox::checks::workshopOrderFault(request, 2))
                        return sandbox::checks::refuse(response, *fault);
                    sandbox::sendJson(response, "{}");
                });
    server.Get(base + "skader/psv/glasskade/(.+)", [](const httplib::Request &request, httplib::Response &response) {
        const std::string shape = shapeOf(request);
        if (shape == "bad")
            sandbox::sendJson(response, kBadWorkshops);
        else if (shape == "array")
            sandbox::sendJson(response, R"({"workshops":[]})");
        else
            sandbox::sendJson(response, "[]");
    });
}

} // namespace carroutes
