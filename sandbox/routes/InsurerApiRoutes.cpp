// The insurer's claims API under /ip-web/ with the framework's demo data, so that a run against the
// sandbox shows what a run in demo mode shows. Plus a few answers the request-layer tests need.
// As the back end, it parses what it receives (numbers in the path, coordinates with a decimal
// point, the fields of the car and travel chats' bodies) and refuses a malformed request with 400
// and {"feilmelding": ...}; its searches by position answer with what lies near that position.
#include "ChatRequestChecks.h"
#include "RequestChecks.h"
#include "Routes.h"

#include <httplib.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QString>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace insurerapiroutes {

namespace {

void fixture(const sandbox::Context &context, httplib::Response &response, const char *name)
{
    sandbox::sendFixture(context, response, QStringLiteral("ip-web/%1.json").arg(QLatin1String(name)),
                         "application/json; charset=utf-8");
}

namespace checks = sandbox::checks;

QByteArray &csrfAnswer()
{
    static QByteArray answer = "<csrfToken><value>sandbox-csrf-token</value></csrfToken>";
    return answer;
}

QMutex &stateMutex()
{
    static QMutex mutex;
    return mutex;
}

// The body of the next process guide asked for, whatever its id, once.
std::optional<QByteArray> &nextGuide()
{
    static std::optional<QByteArray> guide;
    return guide;
}

// The partner's answer to its next case request, once (set by the tests).
std::optional<QByteArray> &nextPartnerAnswer()
{
    static std::optional<QByteArray> answer;
    return answer;
}

} // namespace

SANDBOX_ROUTES(insurerApiRoutes)
{
    const std::string segment = "([^/]+)";
    // Customer and session.
    server.Get("/ip-web/kunde", [&context](const httplib::Request &, httplib::Response &response) {
        fixture(context, response, "Customer");
    });
    server.Get("/ip-web/kunde/csrf-token", [](const httplib::Request &, httplib::Response &response) {
        QMutexLocker lock(&stateMutex());
        sandbox::sendText(response, csrfAnswer(), "application/xml; charset=utf-8");
    });
    // Insurances, risks and claims.
    server.Get("/ip-web/forsikringer", [&context](const httplib::Request &, httplib::Response &response) {
        fixture(context, response, "CarAndTravelInsurance");
    });
    server.Get("/ip-web/forsikringer/" + segment + "/risikoer/" + segment,
               [&context](const httplib::Request &request, httplib::Response &response) {
                   if (auto fault = checks::numberFault(request, {{1, "forsikringsnummer"}, {2, "risikonummer"}}))
                       return checks::refuse(response, *fault);
                   if (request.matches[2] == "83027465")
                       fixture(context, response, "OneCarRisc");
                   else if (request.matches[2] == "83027466")
                       fixture(context, response, "TravelRisc");
                   else
                       sandbox::sendJson(response, R"({"feil":"Ukjent risiko"})", 404);
               });
    server.Get("/ip-web/skader", [&context](const httplib::Request &, httplib::Response &response) {
        fixture(context, response, "ClaimsResponse");
    });
    // Car chat: glass workshops, PSV cases and roadside assistance.
    server.Get("/ip-web/skader/psv/glasskade/" + segment, [&context](const httplib::Request &request, httplib::Response &response) {
        if (!checks::isZipCode(request.matches[1]))
            return checks::refuse(response, QStringLiteral("postnummer er ikke fire sifre"));
        fixture(context, response, "GlassWorkshopsResponse");
    });
    server.Get("/ip-web/skader/psv/glasskade/" + segment + "/" + segment,
               [&context](const httplib::Request &request, httplib::Response &response) {
                   const auto latitude = checks::latitude(QString::fromStdString(request.matches[1]));
                   const auto longitude = checks::longitude(QString::fromStdString(request.matches[2]));
                   if (!latitude || !longitude)
                       return checks::refuse(response, QStringLiteral("posisjonen er ikke to desimaltall"));
                   sandbox::sendJson(response, checks::nearbyEntries(context, QStringLiteral("ip-web/GlassWorkshopsResponse.json"),
                                                                     *latitude, *longitude, 50));
               });
    server.Post("/ip-web/skader/psv/" + segment + "/" + segment + "/mv",
                [&context](const httplib::Request &request, httplib::Response &response) {
                    if (auto fault = checks::psvCaseFault(request, 1))
                        return checks::refuse(response, *fault);
                    fixture(context, response, "CreatePSVCaseResponse");
                });
    server.Post("/ip-web/skader/psv/" + segment + "/" + segment + "/" + segment + "/verksted",
                [](const httplib::Request &request, httplib::Response &response) {
                    if (auto fault = checks::workshopOrderFault(request, 1))
                        return checks::refuse(response, *fault);
                    sandbox::sendJson(response, "{}");
                });
    server.Post("/ip-web/skader/veihjelp/" + segment + "/" + segment,
                [](const httplib::Request &request, httplib::Response &response) {
                    if (auto fault = checks::roadsideOrderFault(request, 1))
                        return checks::refuse(response, *fault);
                    sandbox::sendJson(response, "{}");
                });
    // Travel chat: emergency services, SMS confirmation, calculators and payouts.
    server.Get("/ip-web/skader/sos/providerTypes", [&context](const httplib::Request &, httplib::Response &response) {
        fixture(context, response, "ProviderTypes");
    });
    server.Get("/ip-web/skader/sos/search/" + segment + "/" + segment + "/" + segment,
               [&context](const httplib::Request &request, httplib::Response &response) {
                   std::pair<double, double> position;
                   if (auto fault = checks::providerSearchFault(request, 1, &position))
                       return checks::refuse(response, *fault);
                   const auto near = [&](const char *list) {
                       sandbox::sendJson(response, checks::nearbyEntries(context, QLatin1String(list), position.first, position.second, 100));
                   };
                   if (request.matches[1] == "14")
                       near("ip-web/ProviderSearchHospitals.json");
                   else if (request.matches[1] == "10")
                       near("ip-web/ProviderSearchDoctors.json");
                   else
                       sandbox::sendJson(response, "[]");
               });
    server.Post("/ip-web/skader/sos/" + segment + "/" + segment + "/bekreft/" + segment,
                [](const httplib::Request &request, httplib::Response &response) {
                    if (auto fault = checks::smsConfirmationFault(request, 1))
                        return checks::refuse(response, *fault);
                    sandbox::sendJson(response, "{}");
                });
    server.Post("/ip-web/skader/erstatningskalkulator/calculation/re/" + segment + "/" + segment + "/" + segment,
                [](const httplib::Request &, httplib::Response &response) { sandbox::sendJson(response, "{}"); });
    // Incidents: picker and process guides.
    server.Get("/ip-web/skader/" + segment + "/" + segment + "/prosessguide/" + segment,
               [&context](const httplib::Request &request, httplib::Response &response) {
                   if (auto fault = checks::numberFault(request, {{1, "forsikringsnummer"}, {2, "risikonummer"}}))
                       return checks::refuse(response, *fault);
                   if (!checks::isDay(request.matches[3]))
                       return checks::refuse(response, QStringLiteral("skadedatoen er ikke en dato"));
                   fixture(context, response, request.matches[2] == "83027466" ? "TravelIncidentPicker" : "CarIncidentPicker");
               });
    server.Get("/ip-web/skader/" + segment + "/" + segment + "/prosessguide/" + segment + "/" + segment,
               [&context](const httplib::Request &request, httplib::Response &response) {
                   if (auto fault = checks::numberFault(request, {{1, "forsikringsnummer"}, {2, "risikonummer"}}))
                       return checks::refuse(response, *fault);
                   {
                       QMutexLocker lock(&stateMutex());
                       if (const auto guide = std::exchange(nextGuide(), std::nullopt))
                           return sandbox::sendJson(response, *guide);
                   }
                   sandbox::sendFixture(context, response, QStringLiteral("ip-web/%1.json").arg(QString::fromStdString(request.matches[4])),
                                        "application/json; charset=utf-8");
               });
    // Creation, archive and one-click photo uploads: IncidentRoutes.cpp.
    server.Get("/ip-web/skader/" + segment + "/" + segment, [&context](const httplib::Request &request, httplib::Response &response) {
        if (auto fault = checks::numberFault(request, {{1, "forsikringsnummer"}, {2, "løpenummer"}}))
            return checks::refuse(response, *fault);
        fixture(context, response, "ClaimPayout");
    });

    // The roadside partner's case API (production and staging bases of a development build).
    for (const std::string base : {"/partner/", "/partner-staging/"}) {
        server.Post(base + "ws/rest/Case/create", [](const httplib::Request &request, httplib::Response &response) {
            {
                QMutexLocker lock(&stateMutex());
                if (auto &next = nextPartnerAnswer()) {
                    sandbox::sendJson(response, *next);
                    next.reset();
                    return;
                }
            }
            const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
            const QJsonObject caseRequest = body.value("createCaseRequest").toObject();
            if (!caseRequest.contains("CaseObject")) {
                sandbox::sendJson(response,
                                  R"({"createCaseResponse":{"Success":"false","Code":"E12","Text":"Kjøretøy mangler i saken"}})");
                return;
            }
            sandbox::sendJson(response,
                              R"({"createCaseResponse":{"Success":"true","Code":"OK","CaseNumber":"NO-2026-448120","CaseID":"88412"}})");
        });
    }

    // The body of the partner's next case answer, sent as it stands.
    server.Put("/__sandbox/partner/next-answer", [](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker lock(&stateMutex());
        nextPartnerAnswer() = QByteArray::fromStdString(request.body);
        sandbox::sendJson(response, "{}");
    });

    // For the request-layer tests.
    // The next CSRF answer (the request body, XML).
    server.Put("/__sandbox/claimkit/csrf", [](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker lock(&stateMutex());
        csrfAnswer() = QByteArray::fromStdString(request.body);
        sandbox::sendJson(response, "{}");
    });
    // An answer with the status and body given: /__sandbox/claimkit/answer?status=500&body=...
    server.Get("/__sandbox/claimkit/answer", [](const httplib::Request &request, httplib::Response &response) {
        const int status = request.has_param("status") ? std::stoi(request.get_param_value("status")) : 200;
        const std::string body = request.get_param_value("body");
        sandbox::sendText(response, QByteArray::fromStdString(body), "application/json; charset=utf-8", status);
    });
    // The next process guide asked for (the request body, JSON), once.
    server.Put("/__sandbox/processguide/next-answer", [](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker lock(&stateMutex());
        nextGuide() = QByteArray::fromStdString(request.body);
        sandbox::sendJson(response, "{}");
    });
    // Breaks the connection the first two times for each key, then answers [].
    server.Get("/__sandbox/claimkit/flaky/" + segment, [](const httplib::Request &request, httplib::Response &response) {
        static QMap<QString, int> attempts;
        int attempt = 0;
        {
            QMutexLocker lock(&stateMutex());
            attempt = ++attempts[QString::fromStdString(request.matches[1])];
        }
        if (attempt > 2) {
            sandbox::sendJson(response, "[]");
            return;
        }
        response.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink &) { return false; });
    });
    // Answers after three seconds.
    server.Get("/__sandbox/claimkit/slow", [](const httplib::Request &, httplib::Response &response) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        sandbox::sendJson(response, "[]");
    });
}

} // namespace insurerapiroutes
