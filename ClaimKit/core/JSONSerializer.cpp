/*
 * Turns request parameters into a JSON body, answer bytes back into a JSON value, and JSON values
 * into text. encode and decode hand failures back in a Result. The serializer holds no state, so
 * encoder() can give out a new instance on each call.
 */
#include "ClaimKit/core/JSONSerializer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace ck {

Result<URLRequest, PlatformError> JSONSerializer::encode(URLRequest request, const QJsonObject &parameters) const
{
    if (parameters.isEmpty())
        return Result<URLRequest, PlatformError>::success(std::move(request));
    request.setValue(QStringLiteral("application/json"), QStringLiteral("Content-Type"));
    request.httpBody = QJsonDocument(parameters).toJson(QJsonDocument::Compact);
    return Result<URLRequest, PlatformError>::success(std::move(request));
}

Result<QJsonValue, RequestError> JSONSerializer::decode(const QByteArray &data) const
{
    if (data.isEmpty())
        return Result<QJsonValue, RequestError>::failure(RequestError::badData(data));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // The second test catches a document that is null although the parser reported no error; it
    // gets a text of its own below.
    if (parseError.error != QJsonParseError::NoError || document.isNull()) {
        const QString text = parseError.error != QJsonParseError::NoError
            ? parseError.errorString() + QStringLiteral(" at offset ") + QString::number(parseError.offset)
            : QStringLiteral("The top level is not an object or an array");
        return Result<QJsonValue, RequestError>::failure(RequestError::serialization(
            PlatformError{QStringLiteral("NSCocoaErrorDomain"), 3840, text}));
    }
    if (document.isArray())
        return Result<QJsonValue, RequestError>::success(document.array());
    return Result<QJsonValue, RequestError>::success(document.object());
}

std::shared_ptr<ParameterEncoder> encoder(ParameterEncoding)
{
    return std::make_shared<JSONSerializer>();
}

QString prettyPrintedJSONString(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented));
    // Unlike an object, an array is printed compactly, on one line.
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // QString::number keeps six significant digits by default, so 1234567 is printed as
    // 1.23457e+06; this text is for reading, not for sending numbers on.
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QStringLiteral("null");
}

} // namespace ck
