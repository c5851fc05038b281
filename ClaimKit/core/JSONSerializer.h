#pragma once

#include "ClaimKit/core/PlatformError.h"
#include "ClaimKit/core/RequestError.h"
#include "ClaimKit/core/Result.h"
#include "ClaimKit/core/URLRequest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <memory>

namespace ck {

// Writes request parameters into a request.
class ParameterEncoder {
public:
    virtual ~ParameterEncoder() = default;
    virtual Result<URLRequest, PlatformError> encode(URLRequest request, const QJsonObject &parameters) const = 0;
};

// The JSON body writer and answer reader.
class JSONSerializer : public ParameterEncoder {
public:
    // Empty parameters leave the request as it is; otherwise a compact JSON body and
    // "Content-Type: application/json".
    Result<URLRequest, PlatformError> encode(URLRequest request, const QJsonObject &parameters) const override;
    // 0 bytes: BadData; not JSON, or a bare scalar: Serialization. Success holds an object or array.
    Result<QJsonValue, RequestError> decode(const QByteArray &data) const;
};

// How a route's parameters go into its request. There is one encoding, JSON.
enum class ParameterEncoding { JSON };

std::shared_ptr<ParameterEncoder> encoder(ParameterEncoding encoding);

// A dictionary as pretty-printed JSON; any other value in its compact printed form. Never fails.
QString prettyPrintedJSONString(const QJsonValue &value);

} // namespace ck
