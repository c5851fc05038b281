#pragma once

#include "ClaimKit/model/ValueRecords.h"

#include <QGeoCoordinate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ck {

// One emergency provider near the traveller (a hospital, an emergency clinic or another treatment
// place) as the back end's provider search describes it. A plain value.
struct TIEmergencyService {
    QString id;
    std::optional<QString> adress; // the JSON key is "address"
    QString country;
    QString city;
    QString name;
    std::optional<QString> postalCode;
    QStringList phoneNumbers;
    QStringList services;
    std::vector<ProviderStatus> status;
    std::optional<ProviderType> primaryType;
    double latitude = 0;
    double longitude = 0;

    // Nothing when a required key is missing or of the wrong kind. A position off the globe (a
    // latitude beyond 90 degrees, a longitude beyond 180) counts as missing: such a provider can be
    // neither measured nor pinned.
    static std::optional<TIEmergencyService> fromJSON(const QJsonObject &json);
    // The records of a search answer's objects; objects that give none are left out.
    static std::vector<TIEmergencyService> listFromJSON(const QJsonArray &elements);

    QGeoCoordinate coordinate() const { return QGeoCoordinate(latitude, longitude); }
    // Metres over the earth's surface from `from` to the provider.
    double distanceInMetres(const QGeoCoordinate &from) const { return from.distanceTo(coordinate()); }
};

} // namespace ck
