/*
 * Supplies demo answers from bundled JSON files, plus a created-incident answer assembled in code.
 * File reads go through jsonObject(), which yields none for a missing or broken file. The two
 * "required" helpers make that fatal for resources whose names are fixed here, while process
 * guides and calculators, whose names come from the caller's id, report it as a failure or an
 * empty list. Answers are logged before they are handed over, except the two photo answers. No
 * state is kept between calls.
 */
#include "ClaimKit/core/DemoMockData.h"

#include "ClaimKit/core/FrameworkBundle.h"
#include "ClaimKit/core/JSONReading.h"
#include "ClaimKit/core/JSONSerializer.h"
#include "ClaimKit/core/Logger.h"

#include <platform/core/FatalError.h>

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>

namespace ck {

namespace {
constexpr char kLogFile[] = "DemoMockData";

void debug(const QString &message, const QString &function)
{
    Logger::debug(message, kLogFile, function, __LINE__);
}
} // namespace

// A missing resource yields none silently, while a parse error is also printed to standard output.
// Callers see the same result for both, so the printed line is the only way to tell a broken file
// from an absent one.
std::optional<QJsonValue> DemoMockData::jsonObject(const QString &name)
{
    const auto data = frameworkBundle().dataForResource(name, QStringLiteral("json"));
    if (!data)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError) {
        const QByteArray text = error.errorString().toUtf8() + '\n';
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return std::nullopt;
    }
    if (document.isArray())
        return QJsonValue(document.array());
    if (document.isObject())
        return QJsonValue(document.object());
    return std::nullopt;
}

// The last line dereferences the optional unconditionally, so it relies on fatalError() not
// returning when the value is none.
QJsonObject DemoMockData::requiredObject(const QString &name)
{
    const auto value = jsonObject(name);
    if (!value || !value->isObject())
        platform::fatalError(QStringLiteral("Demo resource ") + name + QStringLiteral(" is missing or not an object"));
    return value->toObject();
}

// The counterpart of requiredObject() for lists, with the same reliance on fatalError(). The
// elements are checked too, so callers can read each one as an object.
QJsonArray DemoMockData::requiredArrayOfObjects(const QString &name)
{
    const auto value = jsonObject(name);
    if (!value || !isArrayOfObjects(*value))
        platform::fatalError(QStringLiteral("Demo resource ") + name + QStringLiteral(" is missing or not a list of objects"));
    return value->toArray();
}

void DemoMockData::logElements(const QString &heading, const QJsonArray &elements, const QString &function)
{
    debug(heading, function);
    for (const auto &element : elements)
        debug(prettyPrintedJSONString(element), function);
}

void DemoMockData::mockFetchedIncidentPicker(bool vehicle, const ListCompletion &completion)
{
    const QJsonArray picker = requiredArrayOfObjects(vehicle ? QStringLiteral("CarIncidentPicker")
                                                             : QStringLiteral("TravelIncidentPicker"));
    logElements(QStringLiteral("Demo is running. Mocking with fake incident picker response:\n"), picker,
                QStringLiteral("mockFetchedIncidentPicker(for:completion:)"));
    completion(picker, true, std::nullopt);
}

// Unlike the picker, an unknown guide is not fatal, because the name is the caller's id and not
// every id need have a demo file. The completion then gets an empty object, false and no error.
void DemoMockData::mockFetchedProcessguide(const QString &processguideId, const ObjectCompletion &completion)
{
    const auto guide = jsonObject(processguideId);
    if (!guide || !guide->isObject()) {
        completion({}, false, std::nullopt);
        return;
    }
    const QString function = QStringLiteral("mockFetchedProcessguide(_:completion:)");
    debug(QStringLiteral("Demo is running. Mocking with fake process guide response:\n"), function);
    debug(prettyPrintedJSONString(*guide), function);
    completion(guide->toObject(), true, std::nullopt);
}

// The claim number joins insurance number and running number with a comma: "123" gives "123,1".
// The "1" is written out in both fields, so a change to one must be made in the other.
QJsonObject DemoMockData::mockCreatedIncidentData(const QString &insuranceNumber)
{
    const QJsonObject answer{
        {"forsikringsnr", insuranceNumber},
        {"skadelopenr", "1"},
        {"egenandel", "4000"},
        {"verkstedsdekning", true},
        {"skadenr", insuranceNumber + QStringLiteral(",1")},
    };
    debug(QStringLiteral("Demo is running. Mocking with fake incident response:\n ") + prettyPrintedJSONString(answer),
          QStringLiteral("mockCreatedIncidentResponse(for:createdIncidentResponse:completion:)"));
    return answer;
}

QJsonArray DemoMockData::mockFetchedGlassWorkshops()
{
    const QJsonArray workshops = requiredArrayOfObjects(QStringLiteral("GlassWorkshopsResponse"));
    logElements(QStringLiteral("Demo is running. Mocking with fake glass workshop response:\n"), workshops,
                QStringLiteral("mockFetchedGlassWorkshops(_:)"));
    return workshops;
}

QJsonArray DemoMockData::mockFetchedEmergencyProviderTypes()
{
    const QJsonArray types = requiredArrayOfObjects(QStringLiteral("ProviderTypes"));
    logElements(QStringLiteral("Demo is running. Mocking with fake fetched emergency provider response:\n"), types,
                QStringLiteral("mockFetchedEmergencyProviderTypes(_:)"));
    return types;
}

// An id other than these two reads no file; the heading is still logged, followed by no elements,
// and the empty list is returned.
QJsonArray DemoMockData::mockFetchedEmergencyProviders(qint64 typeId)
{
    QJsonArray providers;
    if (typeId == 14)
        providers = requiredArrayOfObjects(QStringLiteral("ProviderSearchHospitals"));
    else if (typeId == 10)
        providers = requiredArrayOfObjects(QStringLiteral("ProviderSearchDoctors"));
    logElements(QStringLiteral("Demo is running. Mocking with fake emergency provider response:\n"), providers,
                QStringLiteral("mockFetchedEmergencyProviders(_:completion:)"));
    return providers;
}

// For id "RE1" the resource is "RE1-CC". A missing file and one of the wrong shape both give an
// empty list, so a guide without a calculator needs no placeholder file.
QJsonArray DemoMockData::mockClaimCalculator(const QString &processguideId)
{
    const auto calculators = jsonObject(processguideId + QStringLiteral("-CC"));
    if (!calculators || !isArrayOfObjects(*calculators))
        return {};
    for (const auto &element : calculators->toArray())
        debug(prettyPrintedJSONString(element), QStringLiteral("mockClaimCalculator(_:completion:)"));
    return calculators->toArray();
}

QJsonObject DemoMockData::mockCreatedPSVCase()
{
    const QJsonObject answer = requiredObject(QStringLiteral("CreatePSVCaseResponse"));
    // Being an object is not enough here: both fields must be present with the right type. value()
    // gives an undefined value for an absent key, which fails these tests as well.
    if (!answer.value("id").isString() || !answer.value("chooseWorkshop").isBool())
        platform::fatalError(QStringLiteral("Demo resource CreatePSVCaseResponse lacks id or chooseWorkshop"));
    debug(QStringLiteral("Demo is running. Mocking with fake PSV case response:\n ") + prettyPrintedJSONString(answer),
          QStringLiteral("mockCreatedPSVCase(_:)"));
    return answer;
}

QJsonObject DemoMockData::mockClaimPayoutResource()
{
    const QJsonObject answer = requiredObject(QStringLiteral("ClaimPayout"));
    debug(QStringLiteral("Mock response from fetching claim details: ") + prettyPrintedJSONString(answer),
          QStringLiteral("mockClaimPayout(_:)"));
    return answer;
}

void DemoMockData::mockOCCDamagedCar(const UploadCompletion &completion)
{
    // The argument is evaluated before the call, so a missing resource stops the program before
    // the completion runs; the completion is never told false.
    completion(true, requiredObject(QStringLiteral("OCCDamagedCar")));
}

void DemoMockData::mockOCCDamageReport(const UploadCompletion &completion)
{
    completion(true, requiredObject(QStringLiteral("OCCDamageReport")));
}

} // namespace ck
