#include "ClaimKit/chat/IncidentPhotoUpload.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/RiscReading.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/DefaultHTTPHeaders.h"
#include "ClaimKit/core/DemoMockData.h"
#include "ClaimKit/core/NetworkManager.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/SVKAPIRouter.h"

#include <platform/net/AnswerLimits.h>
#include <platform/net/MultipartFormData.h>
#include <platform/net/UrlSession.h>

#include <QBuffer>
#include <QJsonDocument>
#include <QUuid>

namespace ck::IncidentPhotoUpload {

namespace {

ImageFetcher &registeredFetcher()
{
    static ImageFetcher fetcher;
    return fetcher;
}

std::optional<QByteArray> jpeg(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPEG", 10)) // quality 0.1
        return std::nullopt;
    return data;
}

UploadCompletion failureLog(const QString &heading)
{
    return [heading](bool success, std::optional<QJsonObject> reply) {
        if (success)
            return;
        const QString text = reply ? QString::fromUtf8(QJsonDocument(*reply).toJson(QJsonDocument::Compact))
                                   : QStringLiteral("nil");
        CK_LOG_ERROR(heading + text);
    };
}

} // namespace

void setImageFetcher(ImageFetcher fetcher)
{
    registeredFetcher() = std::move(fetcher);
}

void fetchImages(const QStringList &localIdentifiers, FetchCompletion completion)
{
    if (!registeredFetcher()) {
        CK_LOG_DEBUG(QStringLiteral("No photo library to read images from"));
        return;
    }
    registeredFetcher()(localIdentifiers, std::move(completion));
}

std::optional<QMap<QString, QString>> createOCCDamagedCarRequestPayload()
{
    const IncidentReporter &reporter = IncidentReporter::currentReporter();
    const auto risc = reporter.preparedRisc();
    if (!risc || !riscreading::isCarRisc(*risc)) {
        CK_LOG_ERROR(QStringLiteral("Could not get current risc"));
        return std::nullopt;
    }
    const auto car = riscreading::carDescription(*risc);
    if (!car) {
        CK_LOG_ERROR(QStringLiteral("Could not get vehicle information"));
        return std::nullopt;
    }
    const auto area = reporter.occDamagedCarArea();
    return QMap<QString, QString>{{QStringLiteral("brand"), car->make},
                                  {QStringLiteral("model"), car->model},
                                  {QStringLiteral("licensePlate"), car->registrationNumber},
                                  {QStringLiteral("year"), car->firstRegisteredYear},
                                  {QStringLiteral("position"), area ? QString::number(area->id) : QStringLiteral("-1")}};
}

void uploadOCCImages(CameraCaller kind, const std::vector<QImage> &capturedImages,
                     const std::optional<QString> &insuranseNumber, const std::optional<QString> &runningNumber,
                     UploadCompletion completion)
{
    platform::MultipartFormData form(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    std::vector<std::pair<QString, QByteArray>> files;
    for (std::size_t i = 0; i < capturedImages.size(); ++i) {
        if (auto data = jpeg(capturedImages[i]))
            files.emplace_back(QStringLiteral("image-%1.jpg").arg(i), *data);
    }

    const bool bothNumbers = insuranseNumber && runningNumber;
    QMap<QString, QString> fields;
    QString path;
    switch (kind) {
    case CameraCaller::OCCDamagedCar: {
        auto description = createOCCDamagedCarRequestPayload();
        if (!description) {
            CK_LOG_ERROR(QStringLiteral("No payload for the request"));
            completion(false, std::nullopt);
            return;
        }
        fields = *description;
        QJsonObject payload;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            payload.insert(it.key(), it.value());
        path = bothNumbers ? SVKAPIRouter::CreateOCCDamagedCar(*insuranseNumber, *runningNumber, payload).path()
                           : SVKAPIRouter::CreateOCCDamagedCarWithoutInsurance(payload).path();
        break;
    }
    case CameraCaller::OCCDamageReport:
        path = bothNumbers ? SVKAPIRouter::CreateOCCDamageReport(*insuranseNumber, *runningNumber, {}).path()
                           : SVKAPIRouter::CreateOCCDamageReportWithoutInsurance({}).path();
        break;
    case CameraCaller::OCCDamageReportWithoutInsurance:
        path = SVKAPIRouter::CreateOCCDamageReportWithoutInsurance({}).path();
        break;
    }
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        form.appendField(it.key(), it.value());
    for (const auto &[fileName, data] : files)
        form.appendFile(QStringLiteral("image"), data, fileName, QStringLiteral("image/jpeg"));

    if (isDemoMode()) {
        // The damaged car has its own demo answer; both damage-report uploads share the other.
        const auto demo = DemoMockData::jsonObject(kind == CameraCaller::OCCDamagedCar ? QStringLiteral("OCCDamagedCar")
                                                                                     : QStringLiteral("OCCDamageReport"));
        if (!demo) {
            CK_LOG_ERROR(QStringLiteral("Unable to read mock json"));
            completion(false, std::nullopt);
            return;
        }
        completion(true, demo->isObject() ? std::optional<QJsonObject>(demo->toObject()) : std::nullopt);
        return;
    }

    NetworkManager::fetchCSRFToken([form, path, completion](const TokenResult &token) {
        if (!token.isSuccess()) {
            completion(false, QJsonObject{{QStringLiteral("error"), QStringLiteral("Token error")}});
            return;
        }
        const auto delegate = frameworkDelegate();
        if (!delegate) {
            CK_LOG_ERROR(QStringLiteral("No authenticated header for uploading to OCC"));
            completion(false, std::nullopt);
            return;
        }
        auto configuration = platform::UrlSessionConfiguration::defaultSessionConfiguration();
        const HTTPHeaders standard = defaultHTTPHeaders();
        for (auto it = standard.cbegin(); it != standard.cend(); ++it)
            configuration.httpAdditionalHeaders.set(it.key(), it.value());
        configuration.timeoutIntervalForRequest = 180;
        platform::AnswerLimits::forKind(platform::AnswerLimits::Kind::Upload).applyTo(configuration);
        auto session = platform::UrlSession::create(configuration, platform::DelegateQueue::mainQueue());

        QString base = delegate->networkingBaseURL().toString();
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1); // one slash between the base and the path
        const QUrl url(base + QLatin1Char('/') + path);
        platform::UrlRequest request(url);
        request.httpMethod = QStringLiteral("POST");
        const HTTPHeaders authentication = delegate->networkingAuthenticationHTTPHeaders();
        for (auto it = authentication.cbegin(); it != authentication.cend(); ++it)
            request.setValue(it.value(), it.key());
        // What a failure reply names of the request: its method and address, never its headers.
        const QString sent = QStringLiteral("POST ") + url.toString(QUrl::RemoveUserInfo);

        auto onReply = [session, sent, completion](std::optional<QByteArray> data,
                                                   std::optional<platform::HttpResponse> response,
                                                   std::optional<platform::NetError>) {
            const bool success = response && (response->statusCode < 400 || response->statusCode > 599);
            if (!success) {
                CK_LOG_DEBUG(QStringLiteral("Image upload failed"));
                if (response)
                    completion(false, QJsonObject{{QStringLiteral("code"), response->statusCode},
                                                  {QStringLiteral("url"), response->url.toString()},
                                                  {QStringLiteral("request"), sent}});
                else
                    completion(false, std::nullopt);
                return;
            }
            const QJsonDocument body = QJsonDocument::fromJson(data.value_or(QByteArray()));
            completion(true, body.isObject() ? std::optional<QJsonObject>(body.object()) : std::nullopt);
        };
        if (form.hasFiles()) {
            session->uploadTask(request, form, onReply)->resume();
        } else {
            request.setValue(QStringLiteral("application/x-www-form-urlencoded"), QStringLiteral("Content-Type"));
            session->uploadTask(request, form.urlEncodedFields(), onReply)->resume();
        }
    });
}

void archiveDamagedCarImage(const QString &localIdentifier, const QString &insuranceNumber,
                            const CreatedIncidentResponse &response)
{
    const QString runningNumber = response.claimRunningNumber;
    fetchImages({localIdentifier}, [insuranceNumber, runningNumber](bool success, std::optional<std::vector<QImage>> images) {
        if (!success || !images)
            return;
        uploadOCCImages(CameraCaller::OCCDamagedCar, *images, insuranceNumber, runningNumber,
                        failureLog(QStringLiteral("Uploading of OCC Damage Car Image to EArkiv failed with response: ")));
    });
}

void archiveDamageReportImage(const QString &localIdentifier)
{
    fetchImages({localIdentifier}, [](bool success, std::optional<std::vector<QImage>> images) {
        if (!success || !images)
            return;
        uploadOCCImages(CameraCaller::OCCDamageReport, *images, std::nullopt, std::nullopt,
                        failureLog(QStringLiteral("Uploading of OCC Damage Report Image to EArkiv failed with response: ")));
    });
}

} // namespace ck::IncidentPhotoUpload
