#include "core/InsurerRequests.h"

#include "core/DemoMockData.h"
#include "core/Logger.h"

#include <QXmlStreamReader>

namespace ck {

namespace {
constexpr char kLogFile[] = "NetworkManager+Solvarkin";

bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    for (const auto &element : value.toArray()) {
        if (!element.isObject())
            return false;
    }
    return true;
}
} // namespace

QString demoRequestLine(const NetworkRequest &request)
{
    return QStringLiteral("Demo is running. When not in demo mode the following request would be performed: \n")
        + request.description();
}

namespace InsurerRequests {

void fetchIncidentPicker(const RiscIdentity &risc, const QDateTime &incidentDate, ListCompletion completion)
{
    const NetworkRequest request = SVKAPIRouter::FetchIncidentPicker(risc.insuranceNumber, risc.riscNumber, incidentDate).request();
    if (isDemoMode()) {
        Logger::debug(demoRequestLine(request), kLogFile, QStringLiteral("fetchIncidentPicker(for:with:completion:)"), __LINE__);
        DemoMockData::mockFetchedIncidentPicker(risc.isVehicle, completion);
        return;
    }
    NetworkManager::executeJSON(request, [completion](const JSONResult &outcome) {
        if (!outcome.isSuccess())
            completion({}, false, outcome.error());
        else if (isArrayOfObjects(*outcome.value()))
            completion(outcome.value()->toArray(), true, std::nullopt);
        else
            completion({}, false, std::nullopt);
    });
}

void fetchProcessguide(const RiscIdentity &risc, const QString &productCode, const QString &processguideId,
                       ObjectCompletion completion)
{
    const NetworkRequest request =
        SVKAPIRouter::FetchProcessguide(risc.insuranceNumber, risc.riscNumber, productCode, processguideId).request();
    if (isDemoMode()) {
        Logger::debug(demoRequestLine(request), kLogFile, QStringLiteral("fetchProcessguide(for:with:and:completion:)"),
                      __LINE__);
        DemoMockData::mockFetchedProcessguide(processguideId, completion);
        return;
    }
    NetworkManager::executeJSON(request, [completion](const JSONResult &outcome) {
        if (!outcome.isSuccess())
            completion({}, false, outcome.error());
        else if (outcome.value()->isObject())
            completion(outcome.value()->toObject(), true, std::nullopt);
        else
            completion({}, false, std::nullopt);
    });
}

void createIncident(const QString &insuranceNumber, const QString &riscNumber, const QString &productCode,
                    const QString &processguideId, const QJsonObject &parameters, NetworkManager::JSONCompletion completion)
{
    executeJSONWithCSRFToken(
        [=] { return SVKAPIRouter::CreateIncident(insuranceNumber, riscNumber, productCode, processguideId, parameters).request(); },
        std::move(completion));
}

void createIncidentWithoutProcessguide(const QString &insuranceNumber, const QString &riscNumber,
                                       const QString &productCode, const QJsonObject &parameters,
                                       NetworkManager::JSONCompletion completion)
{
    executeJSONWithCSRFToken(
        [=] { return SVKAPIRouter::CreateIncidentWithoutProcessguide(insuranceNumber, riscNumber, productCode, parameters).request(); },
        std::move(completion));
}

void archiveIncident(const QString &insuranceNumber, const QString &runningNumber, const QJsonObject &payload)
{
    executeWithCSRFToken([=] { return SVKAPIRouter::ArchiveIncident(insuranceNumber, runningNumber, payload).request(); },
                         [](const DataResult &outcome) {
                             if (!outcome.isSuccess())
                                 Logger::error(QStringLiteral("Failed to archive incident with error ") + outcome.error()->description(),
                                               kLogFile, QStringLiteral("archiveIncident(with:and:payload:)"), __LINE__);
                             else
                                 Logger::debug(QStringLiteral("Incident successfully archived"), kLogFile,
                                               QStringLiteral("archiveIncident(with:and:payload:)"), __LINE__);
                         });
}

std::optional<QString> parseCSRFToken(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("csrfToken"))
        return std::nullopt;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("value"))
            return reader.readElementText(QXmlStreamReader::IncludeChildElements);
        reader.skipCurrentElement();
    }
    return std::nullopt;
}

void fetchCSRFToken(std::function<void(const TokenResult &)> completion)
{
    NetworkManager::execute(SVKAPIRouter::GetCSRFToken().request(), [completion](const DataResult &outcome) {
        if (!outcome.isSuccess()) {
            completion(TokenResult::failure(*outcome.error()));
            return;
        }
        const auto token = parseCSRFToken(*outcome.value());
        if (!token) {
            completion(TokenResult::failure(RequestError::tokenParseError()));
            return;
        }
        if (const auto delegate = frameworkDelegate())
            delegate->didUpdateCSRFToken(*token);
        completion(TokenResult::success(*token));
    });
}

void executeJSONWithCSRFToken(std::function<NetworkRequest()> makeRequest, NetworkManager::JSONCompletion completion)
{
    fetchCSRFToken([makeRequest, completion](const TokenResult &token) {
        if (!token.isSuccess()) {
            completion(JSONResult::failure(*token.error()));
            return;
        }
        NetworkManager::executeJSON(makeRequest(), completion);
    });
}

void executeWithCSRFToken(std::function<NetworkRequest()> makeRequest, NetworkManager::DataCompletion completion)
{
    fetchCSRFToken([makeRequest, completion](const TokenResult &token) {
        if (!token.isSuccess()) {
            completion(DataResult::failure(*token.error()));
            return;
        }
        NetworkManager::execute(makeRequest(), completion);
    });
}

} // namespace InsurerRequests
} // namespace ck
