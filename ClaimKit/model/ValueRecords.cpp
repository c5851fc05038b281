/*
 * Builds small value records from JSON and picks the provider names and keyboards to present. Each
 * fromJSON stops at the first required key that fails, so no half-filled record comes out.
 */
#include "ClaimKit/model/ValueRecords.h"

#include "ClaimKit/model/ModelJSON.h"

namespace ck {

std::optional<ClaimPayout> ClaimPayout::fromJSON(const QJsonObject &json)
{
    const auto date = modeljson::wholeNumber(json, QStringLiteral("utbetalingsdato"));
    if (!date)
        return std::nullopt;
    const auto amount = modeljson::wholeNumber(json, QStringLiteral("belop"));
    if (!amount)
        return std::nullopt;
    // Read as UTC, so 0 means midnight on 1 January 1970 whatever the device's time zone.
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(*date, Qt::UTC);
    if (!instant.isValid())
        return std::nullopt;
    return ClaimPayout{instant, *amount};
}

std::optional<ProviderType> ProviderType::fromJSON(const QJsonObject &json)
{
    const auto id = modeljson::wholeNumber(json, QStringLiteral("id"));
    if (!id)
        return std::nullopt;
    const auto name = modeljson::string(json, QStringLiteral("name"));
    if (!name)
        return std::nullopt;
    return ProviderType(*id, *name);
}

QString ProviderType::displayName(bool plural) const
{
    // Tests whether an id is present, not its value: an id of 0 goes on to the last line and gives
    // the name.
    if (!id)
        return plural ? QStringLiteral("behandlingssteder") : QStringLiteral("behandlingssted");
    // The Norwegian word is the same in singular and plural.
    if (*id == 14)
        return QStringLiteral("sykehus");
    if (*id == 10)
        return plural ? QStringLiteral("legevakter") : QStringLiteral("legevakt");
    return name;
}

KeyboardType keyboardType(DataType type)
{
    switch (type) {
    case DataType::Integer:
    case DataType::Double:
    case DataType::Float:
        return KeyboardType::NumbersAndPunctuation;
    default:
        return KeyboardType::Default;
    }
}

} // namespace ck
