// The claim calculators of a created travel claim: the back end lists them and takes the customer's
// result tables back. The list is the same for every claim (the expense tables of a doctor's
// visit); a saved body is checked for the shape the back end reads and refused with 400 and
// {"feilmelding": ...} when it is malformed. Tests can set the answer to the next request of either
// kind (a failure, a body that is no list).
#include "RequestChecks.h"
#include "Routes.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace calculatorroutes {

namespace {

struct CalculatorState {
    QMutex mutex;
    // By method ("GET" or "POST"): status and body of the next answer, once.
    std::map<std::string, std::pair<int, QByteArray>> nextAnswers;
};

CalculatorState &state()
{
    static CalculatorState s;
    return s;
}

bool takeNextAnswer(const std::string &method, httplib::Response &response)
{
    QMutexLocker lock(&state().mutex);
    const auto found = state().nextAnswers.find(method);
    if (found == state().nextAnswers.end())
        return false;
    sandbox::sendJson(response, found->second.second, found->second.first);
    state().nextAnswers.erase(found);
    return true;
}

void refuse(httplib::Response &response, const QString &reason)
{
    sandbox::sendJson(response, QJsonDocument(QJsonObject{{QStringLiteral("feilmelding"), reason}}).toJson(QJsonDocument::Compact), 400);
}

bool isWholeNumber(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() == double(value.toInteger());
}

std::optional<QString> cellFault(const QJsonValue &cellValue, const QString &rowId)
{
    const QJsonObject cell = cellValue.toObject();
    if (!cellValue.isObject() || !cell.value(QLatin1String("id")).isString()
        || !cell.value(QLatin1String("calculatorTemplateId")).isString())
        return QStringLiteral("en celle mangler id eller calculatorTemplateId");
    if (!cell.contains(QLatin1String("value")) || !(cell.value(QLatin1String("value")).isString() || cell.value(QLatin1String("value")).isNull()))
        return QStringLiteral("en celle mangler value");
    if (cell.value(QLatin1String("calculatorResultRowId")).toString() != rowId)
        return QStringLiteral("en celle peker ikke på raden sin");
    return std::nullopt;
}

std::optional<QString> rowFault(const QJsonValue &rowValue)
{
    const QJsonObject row = rowValue.toObject();
    const QJsonValue type = row.value(QLatin1String("type"));
    if (!rowValue.isObject() || !row.value(QLatin1String("id")).isString() || !isWholeNumber(row.value(QLatin1String("number")))
        || !isWholeNumber(type) || type.toInteger() < 0 || type.toInteger() > 2 || !row.value(QLatin1String("values")).isArray())
        return QStringLiteral("en rad mangler id, number, type eller values");
    for (const QJsonValue &cell : row.value(QLatin1String("values")).toArray()) {
        if (auto fault = cellFault(cell, row.value(QLatin1String("id")).toString()))
            return fault;
    }
    return std::nullopt;
}

std::optional<QString> bodyFault(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("Forventet et JSON-objekt");
    const QJsonObject body = document.object();
    if (body.value(QLatin1String("isLocked")) != QJsonValue(true))
        return QStringLiteral("isLocked må være true");
    if (!body.value(QLatin1String("calculatorTypeResults")).isArray())
        return QStringLiteral("calculatorTypeResults mangler");
    for (const QJsonValue &resultValue : body.value(QLatin1String("calculatorTypeResults")).toArray()) {
        const QJsonObject result = resultValue.toObject();
        if (!resultValue.isObject() || !result.value(QLatin1String("calculatorTypeId")).isString()
            || !result.value(QLatin1String("rows")).isArray())
            return QStringLiteral("et resultat mangler calculatorTypeId eller rows");
        for (const QJsonValue &row : result.value(QLatin1String("rows")).toArray()) {
            if (auto fault = rowFault(row))
                return fault;
        }
    }
    return std::nullopt;
}

} // namespace

SANDBOX_ROUTES(calculatorRoutes)
{
    const std::string path = "/ip-web/skader/erstatningskalkulator/re/([^/]+)/([^/]+)/([^/]+)";
    const auto numbersFault = [](const httplib::Request &request) {
        return sandbox::checks::numberFault(request, {{1, "forsikringsnummer"}, {2, "risikonummer"}, {3, "løpenummer"}});
    };
    server.Get(path, [&context, numbersFault](const httplib::Request &request, httplib::Response &response) {
        if (auto fault = numbersFault(request))
            return refuse(response, *fault);
        if (takeNextAnswer("GET", response))
            return;
        sandbox::sendFixture(context, response, QStringLiteral("ip-web/PG-RE110-CC.json"), "application/json; charset=utf-8");
    });
    server.Post(path, [numbersFault](const httplib::Request &request, httplib::Response &response) {
        if (auto fault = numbersFault(request))
            return refuse(response, *fault);
        if (auto fault = bodyFault(QByteArray::fromStdString(request.body)))
            return refuse(response, *fault);
        if (takeNextAnswer("POST", response))
            return;
        sandbox::sendJson(response, "{}");
    });
    // For tests: the answer to the next request of one kind,
    // /__sandbox/erstatningskalkulator/next-answer?method=GET&status=500 with the body to send.
    server.Put("/__sandbox/erstatningskalkulator/next-answer", [](const httplib::Request &request, httplib::Response &response) {
        const std::string method = request.has_param("method") ? request.get_param_value("method") : "GET";
        const int status = request.has_param("status") ? std::atoi(request.get_param_value("status").c_str()) : 200;
        QMutexLocker lock(&state().mutex);
        state().nextAnswers[method] = {status, QByteArray::fromStdString(request.body)};
        sandbox::sendJson(response, "{}");
    });
}

} // namespace calculatorroutes
