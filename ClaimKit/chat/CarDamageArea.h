#pragma once

#include <QRectF>
#include <QString>

#include <optional>

namespace ck {

// One damage zone of the car diagram. The one-click claim's reporter keeps the zone chosen before
// the report exists and hands it to a report that keeps one.
struct CarDamageArea {
    qint64 id = 0; // 1 to 7
    QRectF area;
    QString description() const;
};

// Reports that keep the damage zone chosen on the car diagram.
class CISelectDamageAreable {
public:
    virtual ~CISelectDamageAreable() = default;
    std::optional<CarDamageArea> damagedArea;
    void storeDamagedArea(const CarDamageArea &area) { damagedArea = area; }
};

} // namespace ck
