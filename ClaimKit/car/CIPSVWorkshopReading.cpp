/*
 * Turns the workshop service's JSON into the report's workshop and rental types, checking the JSON
 * type of the values before taking them. Lists lose only the entries that do not read, while a
 * missing required value makes a single record none.
 */
#include "ClaimKit/car/CIPSVWorkshopReading.h"

namespace ck::cipsvreading {

std::optional<CIPSVWorkshop> workshop(const QJsonObject &json)
{
    QString texts[6];
    // The order of the keys has to match the order of the fields in CIPSVWorkshop, since the
    // result is filled by position.
    const char *keys[6] = {"id", "name", "address", "zipCode", "city", "phone"};
    for (int i = 0; i < 6; ++i) {
        const QJsonValue value = json.value(QLatin1String(keys[i]));
        if (!value.isString())
            return std::nullopt;
        texts[i] = value.toString();
    }
    CIPSVWorkshop result{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]};
    if (json.value("distance").isDouble())
        result.distance = json.value("distance").toDouble();
    // Taken as a pair: one coordinate alone sets neither.
    if (json.value("latitude").isDouble() && json.value("longitude").isDouble()) {
        result.latitude = json.value("latitude").toDouble();
        result.longitude = json.value("longitude").toDouble();
    }
    return result;
}

std::vector<CIPSVWorkshop> workshops(const QJsonArray &json)
{
    std::vector<CIPSVWorkshop> result;
    for (const auto &entry : json) {
        // An entry that is not an object converts to an empty one, fails at "id" and is dropped.
        if (auto read = workshop(entry.toObject()))
            result.push_back(std::move(*read));
    }
    return result;
}

std::optional<CIPSVRentalInfo> rentalInfo(const QJsonObject &json)
{
    const QJsonValue coverage = json.value("carPlusCoverage");
    const QJsonValue classes = json.value("availableRentalClasses");
    if (!(coverage.isBool() || coverage.isDouble()) || !classes.isArray())
        return std::nullopt;
    CIPSVRentalInfo info;
    // A number counts as true unless it is 0, so 1 reads as covered.
    info.carPlussCoverage = coverage.isBool() ? coverage.toBool() : coverage.toDouble() != 0;
    for (const auto &entry : classes.toArray()) {
        const QJsonObject object = entry.toObject();
        if (object.value("type").isString() && object.value("costPerDay").isString())
            info.availableRentalClasses.push_back({object.value("type").toString(), object.value("costPerDay").toString()});
    }
    // An empty class list still gives rental terms, not none.
    return info;
}

} // namespace ck::cipsvreading
