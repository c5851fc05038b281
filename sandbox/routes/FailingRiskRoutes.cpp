// The insurer's customer, insurance list and risks below /__sandbox/failing-risk/<risk number>/,
// where the fetch of that one risk answers 503: a test points the framework's base URL there to
// see a risk that the back end lists but cannot deliver.
#include "Routes.h"

#include <httplib.h>

SANDBOX_ROUTES(failingRiskRoutes)
{
    const std::string prefix = "/__sandbox/failing-risk/([0-9]+)/ip-web/";
    server.Get(prefix + "kunde", [&context](const httplib::Request &, httplib::Response &response) {
        sandbox::sendFixture(context, response, QStringLiteral("ip-web/Customer.json"), "application/json; charset=utf-8");
    });
    server.Get(prefix + "forsikringer", [&context](const httplib::Request &, httplib::Response &response) {
        sandbox::sendFixture(context, response, QStringLiteral("ip-web/CarAndTravelInsurance.json"),
                             "application/json; charset=utf-8");
    });
    server.Get(prefix + "forsikringer/([^/]+)/risikoer/([^/]+)",
               [&context](const httplib::Request &request, httplib::Response &response) {
                   const std::string risk = request.matches[3];
                   if (risk == request.matches[1])
                       sandbox::sendJson(response, R"({"feil":"Midlertidig utilgjengelig"})", 503);
                   else if (risk == "83027465")
                       sandbox::sendFixture(context, response, QStringLiteral("ip-web/OneCarRisc.json"),
                                            "application/json; charset=utf-8");
                   else if (risk == "83027466")
                       sandbox::sendFixture(context, response, QStringLiteral("ip-web/TravelRisc.json"),
                                            "application/json; charset=utf-8");
                   else
                       sandbox::sendJson(response, R"({"feil":"Ukjent risiko"})", 404);
               });
}
