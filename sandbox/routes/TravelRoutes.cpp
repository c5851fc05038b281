// The travel chat's back end below /__sandbox/travel/<scenario>/ip-web/, for the answers that go
// wrong: a test points the framework's base URL there. Scenarios: "types-fail" (the provider
// types answer 500), "no-types" (an empty list), "no-providers" (a search finds nothing),
// "search-fails" (500), "bad-providers" (a search answer with broken entries beside two good
// ones, the far one first), "sms-fails" (the SMS confirmation answers 500), "details-refused"
// (a refused claim), "details-broken" (claim details without status or payouts) and
// "details-today" (a payout made today at noon and one on the same day of last month). Any other
// scenario answers as the insurer's routes do. The requests are checked as there, before the
// scenario answers.
#include "ChatRequestChecks.h"
#include "RequestChecks.h"
#include "Routes.h"

#include <httplib.h>

#include <QDateTime>
#include <QString>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace travelroutes {

namespace {

const char *const kBadProviders = R"([
  {"id": 9001, "name": "Langt unna", "address": "Calle Lejos 1", "postalCode": "35010", "city": "Las Palmas",
   "country": "Spania", "services": ["Akuttmottak"], "primaryType": "Sykehus", "status": ["Public", "Unknown"],
   "latitude": 28.1183, "longitude": -15.449, "phoneNumbers": ["+34928450000"]},
  {"id": 9002, "name": "Uten posisjon", "city": "Maspalomas", "country": "Spania", "services": [],
   "primaryType": "Sykehus", "status": []},
  {"id": "9003", "name": "Id som tekst", "city": "Maspalomas", "country": "Spania", "services": [],
   "primaryType": "Sykehus", "status": [], "latitude": 27.76, "longitude": -15.57},
  {"id": 9004, "name": "Utenfor kloden", "city": "Maspalomas", "country": "Spania", "services": [],
   "primaryType": "Sykehus", "status": [], "latitude": 200, "longitude": -15.57},
  {"id": 9005, "name": "Nær og uten adresse", "city": "Maspalomas", "country": "Spania", "services": ["Allmennlege"],
   "primaryType": "Legevakt", "status": ["Preferred Doctor/Clinic"], "latitude": 27.7615, "longitude": -15.5735,
   "phoneNumbers": "+34928762121"}
])";

QByteArray payoutsTodayAndLastMonth()
{
    const QDateTime today(QDate::currentDate(), QTime(12, 0));
    return QStringLiteral(R"({"avslag": false, "utbetalinger": [{"utbetalingsdato": %1, "belop": 1200},
                                                                 {"utbetalingsdato": %2, "belop": 999}]})")
        .arg(today.toMSecsSinceEpoch())
        .arg(today.addMonths(-1).toMSecsSinceEpoch())
        .toUtf8();
}

} // namespace

SANDBOX_ROUTES(travelRoutes)
{
    const std::string prefix = "/__sandbox/travel/([a-z-]+)/ip-web/";
    const std::string segment = "([^/]+)";
    auto near = [&context](httplib::Response &response, const char *name, const std::pair<double, double> &position) {
        sandbox::sendJson(response, sandbox::checks::nearbyEntries(context, QStringLiteral("ip-web/%1.json").arg(QLatin1String(name)),
                                                                   position.first, position.second, 100));
    };
    auto fixture = [&context](httplib::Response &response, const char *name) {
        sandbox::sendFixture(context, response, QStringLiteral("ip-web/%1.json").arg(QLatin1String(name)),
                             "application/json; charset=utf-8");
    };
    server.Get(prefix + "kunde/csrf-token", [](const httplib::Request &, httplib::Response &response) {
        sandbox::sendText(response, "<csrfToken><value>sandbox-csrf-token</value></csrfToken>", "application/xml; charset=utf-8");
    });
    server.Get(prefix + "skader/sos/providerTypes", [fixture](const httplib::Request &request, httplib::Response &response) {
        const std::string scenario = request.matches[1];
        if (scenario == "types-fail")
            sandbox::sendJson(response, R"({"feil":"Tjenesten er utilgjengelig"})", 500);
        else if (scenario == "no-types")
            sandbox::sendJson(response, "[]");
        else
            fixture(response, "ProviderTypes");
    });
    server.Get(prefix + "skader/sos/search/" + segment + "/" + segment + "/" + segment,
               [near](const httplib::Request &request, httplib::Response &response) {
                   std::pair<double, double> position;
                   if (auto fault = sandbox::checks::providerSearchFault(request, 2, &position))
                       return sandbox::checks::refuse(response, *fault);
                   const std::string scenario = request.matches[1];
                   if (scenario == "no-providers")
                       sandbox::sendJson(response, "[]");
                   else if (scenario == "search-fails")
                       sandbox::sendJson(response, R"({"feil":"Søket feilet"})", 500);
                   else if (scenario == "bad-providers")
                       sandbox::sendJson(response, kBadProviders);
                   else if (request.matches[2] == "14")
                       near(response, "ProviderSearchHospitals", position);
                   else
                       near(response, "ProviderSearchDoctors", position);
               });
    server.Post(prefix + "skader/sos/" + segment + "/" + segment + "/bekreft/" + segment,
                [](const httplib::Request &request, httplib::Response &response) {
                    if (auto fault = sandbox::checks::smsConfirmationFault(request, 2))
                        return sandbox::checks::refuse(response, *fault);
                    if (request.matches[1] == "sms-fails")
                        sandbox::sendJson(response, R"({"feil":"SMS kunne ikke sendes"})", 500);
                    else
                        sandbox::sendJson(response, "{}");
                });
    server.Get(prefix + "skader/" + segment + "/" + segment, [fixture](const httplib::Request &request, httplib::Response &response) {
        if (auto fault = sandbox::checks::numberFault(request, {{2, "forsikringsnummer"}, {3, "løpenummer"}}))
            return sandbox::checks::refuse(response, *fault);
        const std::string scenario = request.matches[1];
        if (scenario == "details-refused")
            sandbox::sendJson(response, R"({"avslag": true, "utbetalinger": []})");
        else if (scenario == "details-today")
            sandbox::sendJson(response, payoutsTodayAndLastMonth());
        else if (scenario == "details-broken")
            sandbox::sendJson(response, R"({"status": "ukjent"})");
        else
            fixture(response, "ClaimPayout");
    });
}

} // namespace travelroutes
