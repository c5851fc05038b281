#pragma once

#include "ClaimKit/model/RawValueEnum.h"
#include "ClaimKit/model/ValueRecords.h"
#include "ClaimKit/processguide/document/InRangeValidatable.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

// The bounds of a validator, as texts the way the back end sends them.
class ProcessguideValidatorConstraint final : public InRangeValidatable {
public:
    enum class JSONKey { min, max };

    ProcessguideValidatorConstraint(QString minStringValue, QString maxStringValue, DataType dataType);
    // Nothing without an object, or when "min" or "max" is not a JSON string.
    static std::optional<ProcessguideValidatorConstraint> fromJson(const std::optional<QJsonObject> &json, DataType dataType);

    const QString &minStringValue() const { return m_min; }
    const QString &maxStringValue() const { return m_max; }
    DataType dataType() const { return m_dataType; }

    // For Integer bounds: lower <= value <= upper, both included. Bounds that are no decimal
    // integers, and any other data type, give false.
    bool isInRange(qint64 value) const override;

private:
    QString m_min;
    QString m_max;
    DataType m_dataType;
};

template <>
struct RawValues<ProcessguideValidatorConstraint::JSONKey> {
    using K = ProcessguideValidatorConstraint::JSONKey;
    static constexpr std::array<std::pair<K, const char *>, 2> table{{{K::min, "min"}, {K::max, "max"}}};
};

} // namespace ck
