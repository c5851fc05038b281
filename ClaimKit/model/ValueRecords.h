#pragma once

#include "ClaimKit/model/RawValueEnum.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

// One payout of a reported claim.
struct ClaimPayout {
    QDateTime payoutDate;
    qint64 amount = 0;

    // Both "utbetalingsdato" (milliseconds since 1970) and "belop" must be JSON numbers.
    static std::optional<ClaimPayout> fromJSON(const QJsonObject &json);
};

// A kind of emergency-service provider.
struct ProviderType {
    std::optional<qint64> id;
    QString name;

    ProviderType(std::optional<qint64> id, QString name) : id(id), name(std::move(name)) {}
    // "id" a JSON number and "name" a JSON string.
    static std::optional<ProviderType> fromJSON(const QJsonObject &json);
    QString displayName(bool plural = false) const;
};

enum class ProviderStatus { PreferredMedical, PreferredDoctor, Public };

template <>
struct RawValues<ProviderStatus> {
    static constexpr std::array<std::pair<ProviderStatus, const char *>, 3> table{{
        {ProviderStatus::PreferredMedical, "Preferred Medical"},
        {ProviderStatus::PreferredDoctor, "Preferred Doctor/Clinic"},
        {ProviderStatus::Public, "Public"},
    }};
};

// The data type of a question or input.
enum class DataType { String, Integer, Double, Float, Date, Time, DateTime };

template <>
struct RawValues<DataType> {
    static constexpr std::array<std::pair<DataType, const char *>, 7> table{{
        {DataType::String, "String"}, {DataType::Integer, "Integer"}, {DataType::Double, "Double"},
        {DataType::Float, "Float"}, {DataType::Date, "Date"}, {DataType::Time, "Time"}, {DataType::DateTime, "DateTime"},
    }};
};

// The platform's keyboard types that inputs use.
enum class KeyboardType { Default = 0, NumbersAndPunctuation = 2 };

KeyboardType keyboardType(DataType type);

} // namespace ck
