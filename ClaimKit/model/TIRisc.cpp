/*
 * Imports a travel risk in two stages. The shared import finds or makes the risk and sets its base
 * values and coverage; only when that gives no error are the travel texts copied from their nested
 * JSON objects into string attributes. A travel text that is missing raises no error.
 */
#include "ClaimKit/model/TIRisc.h"

#include "ClaimKit/model/RiscImport.h"

namespace ck {

namespace {

// The travel keys of the risk JSON; each value is an object whose "beskrivelse" holds the text.
enum class TravelSpecificJSONKeys { type, scope, luggageSumOnePerson, luggageSumFamily, durationOnePerson, durationFamily, area, numberOfPersons };

} // namespace

template <>
struct RawValues<TravelSpecificJSONKeys> {
    using K = TravelSpecificJSONKeys;
    // The JSON keys differ from the attribute names set further down: the area is read from
    // "omraade" but stored as "area". The array size must follow the number of pairs, since a size
    // that is too large would leave empty entries with a null key.
    static constexpr std::array<std::pair<K, const char *>, 8> table{{
        {K::type, "type"}, {K::scope, "omfang"}, {K::luggageSumOnePerson, "reisegodssumEnPerson"},
        {K::luggageSumFamily, "reisegodssumFamilie"}, {K::durationOnePerson, "varighetUkerPerson"},
        {K::durationFamily, "varighetUkerFamilie"}, {K::area, "omraade"}, {K::numberOfPersons, "antallPersoner"},
    }};
};

std::shared_ptr<TIRisc> TIRisc::newOrExistingRiscWith(const QString &riscNumber,
                                                      const std::shared_ptr<Insurance> &insurance,
                                                      const ContextPtr &context)
{
    return newOrExisting<TIRisc>(riscNumber, insurance, context);
}

std::optional<RequestError> TIRisc::insertOrUpdateRiscFrom(const QJsonObject &json,
                                                           const std::shared_ptr<Insurance> &insurance,
                                                           const ContextPtr &context, std::shared_ptr<Risc> *imported)
{
    std::shared_ptr<TIRisc> risc;
    auto error = importCommon<TIRisc>(json, insurance, context, risc);
    // Handed out before the error check, so a failed coverage step still yields the risk. When the
    // number is missing, the caller's pointer is overwritten with null.
    if (imported)
        *imported = risc;
    if (error)
        return error;
    trySetTravelSpesificValuesFor(risc, json);
    return std::nullopt;
}

void TIRisc::trySetTravelSpesificValuesFor(const std::shared_ptr<TIRisc> &risc, const QJsonObject &json)
{
    using K = TravelSpecificJSONKeys;
    const std::pair<K, QString> fields[] = {
        {K::type, QStringLiteral("type")}, {K::scope, QStringLiteral("scope")},
        {K::luggageSumOnePerson, QStringLiteral("luggageSumOnePerson")},
        {K::luggageSumFamily, QStringLiteral("luggageSumFamily")},
        {K::durationOnePerson, QStringLiteral("durationOnePerson")}, {K::durationFamily, QStringLiteral("durationFamily")},
        {K::area, QStringLiteral("area")}, {K::numberOfPersons, QStringLiteral("numberOfPersons")},
    };
    for (const auto &[key, attribute] : fields) {
        const QJsonValue value = json.value(rawValue(key));
        // Skipping leaves the attribute as it was, so a later import without the key keeps the
        // earlier text. For example {"omraade": {"beskrivelse": "Europa"}} sets area to "Europa",
        // while {"omraade": "Europa"} changes nothing.
        if (!value.isObject())
            continue;
        if (const auto text = modeljson::string(value.toObject(), QStringLiteral("beskrivelse")))
            risc->setValue(attribute, *text);
    }
}

} // namespace ck
