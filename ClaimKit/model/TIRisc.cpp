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
                                                           const ContextPtr &context)
{
    std::shared_ptr<TIRisc> risc;
    if (auto error = importCommon<TIRisc>(json, insurance, context, risc))
        return error;
    trySetTravelSpesificValuesFor(risc, json);
    return std::nullopt;
}

void TIRisc::trySetTravelSpesificValuesFor(const std::shared_ptr<TIRisc> &risc, const QJsonObject &json)
{
    using K = TravelSpecificJSONKeys;
    const std::pair<K, const char *> fields[] = {
        {K::type, "type"}, {K::scope, "scope"}, {K::luggageSumOnePerson, "luggageSumOnePerson"},
        {K::luggageSumFamily, "luggageSumFamily"}, {K::durationOnePerson, "durationOnePerson"},
        {K::durationFamily, "durationFamily"}, {K::area, "area"}, {K::numberOfPersons, "numberOfPersons"},
    };
    for (const auto &[key, attribute] : fields) {
        const QJsonValue value = json.value(rawValue(key));
        if (!value.isObject())
            continue;
        if (const auto text = modeljson::string(value.toObject(), QStringLiteral("beskrivelse")))
            risc->setValue(QString::fromLatin1(attribute), *text);
    }
}

} // namespace ck
