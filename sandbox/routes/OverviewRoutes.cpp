// The insurance overview's back end in the shapes a customer can meet, below
// /__sandbox/overview/<case>/ip-web/: a test or a demo screen points the framework's base URL
// there. Cases: "empty" (a customer without insurances or claims), "unauthorized" (401 on
// everything), "server-error" (500 on everything), "wrong-shape" (objects where lists belong and
// the other way round), "foreign-risk" (an insurance whose one risk is of a product the list does
// not show, and a claim of a status the list does not know), "other-customer" (another customer
// than the fixtures' one: a travel insurance of their own, under numbers and a name of their own,
// and no claims).
#include "Routes.h"

#include <httplib.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <utility>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace overviewroutes {

namespace {

void customer(const sandbox::Context &context, httplib::Response &response)
{
    sandbox::sendFixture(context, response, QStringLiteral("ip-web/Customer.json"), "application/json; charset=utf-8");
}

// A fixture of the insurer's API as the other customer's: their own name, numbers and party.
QByteArray otherCustomers(const sandbox::Context &context, const char *name)
{
    QFile file(context.fixturesDir + QStringLiteral("/ip-web/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray body = file.readAll();
    const std::pair<const char *, const char *> renamed[] = {
        {"19028512345", "07057954321"}, {"Ingrid", "Nils"}, {"Solberg", "Haugen"}, {"P-4471920", "P-5582031"},
        {"72380952", "72380958"},       {"83027466", "83027468"}};
    for (const auto &[from, to] : renamed)
        body.replace(from, to);
    return body;
}

// The other customer's insurances: the fixtures' travel insurance alone, no car.
QByteArray otherCustomersInsurances(const sandbox::Context &context)
{
    QJsonArray travel;
    for (const QJsonValue insurance : QJsonDocument::fromJson(otherCustomers(context, "CarAndTravelInsurance.json")).array()) {
        const QJsonObject risk = insurance.toObject().value("risikoer").toArray().first().toObject();
        if (risk.value("produktgruppe").toObject().value("kode").toString() == QLatin1String("REISE"))
            travel.append(insurance);
    }
    return QJsonDocument(travel).toJson(QJsonDocument::Compact);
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
        else if (variant == "other-customer")
            sandbox::sendJson(response, otherCustomers(context, "Customer.json"));
        else
            customer(context, response);
    });
    server.Get(prefix + "forsikringer", [&context](const httplib::Request &request, httplib::Response &response) {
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
        else if (variant == "other-customer")
            sandbox::sendJson(response, otherCustomersInsurances(context));
        else
            sandbox::sendJson(response, "[]");
    });
    server.Get(prefix + "forsikringer/([^/]+)/risikoer/([^/]+)", [&context](const httplib::Request &request, httplib::Response &response) {
        if (request.matches[1] == "other-customer" && request.matches[2] == "72380958" && request.matches[3] == "83027468")
            sandbox::sendJson(response, otherCustomers(context, "TravelRisc.json"));
        else if (request.matches[1] == "foreign-risk")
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
