// The usage-analytics collector: the tracking endpoint of the Matomo HTTP API. A bulk POST carries
// {"requests": ["?idsite=1&rec=1&...", ...]} and is answered with the counts of tracked and invalid
// requests; a single GET request is answered with 204. The request log keeps what arrived.
#include "Routes.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace analyticsroutes {

namespace {

bool isValidTrackingRequest(const QString &request)
{
    const QUrlQuery query(request.startsWith(QLatin1Char('?')) ? request.mid(1) : request);
    bool siteOk = false;
    const int site = query.queryItemValue(QStringLiteral("idsite")).toInt(&siteOk);
    return siteOk && site > 0 && query.queryItemValue(QStringLiteral("rec")) == QLatin1String("1");
}

void sendError(httplib::Response &response, const char *message)
{
    const QJsonObject body{{QStringLiteral("status"), QStringLiteral("error")},
                           {QStringLiteral("message"), QString::fromUtf8(message)}};
    sandbox::sendJson(response, QJsonDocument(body).toJson(QJsonDocument::Compact), 400);
}

} // namespace

SANDBOX_ROUTES(analyticsRoutes)
{
    server.Post("/matomo.php", [](const httplib::Request &request, httplib::Response &response) {
        QJsonParseError error{};
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()
            || !document.object().value(QStringLiteral("requests")).isArray()) {
            sendError(response, "Invalid bulk request: a JSON object with the array \"requests\" is expected");
            return;
        }
        int tracked = 0;
        QJsonArray invalidIndices;
        const QJsonArray requests = document.object().value(QStringLiteral("requests")).toArray();
        for (qsizetype i = 0; i < requests.size(); ++i) {
            if (requests.at(i).isString() && isValidTrackingRequest(requests.at(i).toString()))
                ++tracked;
            else
                invalidIndices.append(int(i));
        }
        const QJsonObject body{{QStringLiteral("status"), QStringLiteral("success")},
                               {QStringLiteral("tracked"), tracked},
                               {QStringLiteral("invalid"), int(invalidIndices.size())},
                               {QStringLiteral("invalid_indices"), invalidIndices}};
        sandbox::sendJson(response, QJsonDocument(body).toJson(QJsonDocument::Compact));
    });

    server.Get("/matomo.php", [](const httplib::Request &request, httplib::Response &response) {
        bool siteOk = false;
        const int site = QString::fromStdString(request.get_param_value("idsite")).toInt(&siteOk);
        if (!siteOk || site <= 0 || request.get_param_value("rec") != "1") {
            sendError(response, "Invalid tracking request: idsite and rec=1 are required");
            return;
        }
        response.status = 204;
    });
}

} // namespace analyticsroutes
