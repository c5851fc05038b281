#pragma once

#include "ClaimKit/car/CarReports.h"
#include "platform/maps/MapAnnotation.h"

#include <memory>

namespace ck {

// A workshop on a map, titled with its name. None for a workshop without a position.
class WorkshopAnnotation final : public platform::MapAnnotation {
public:
    static std::shared_ptr<WorkshopAnnotation> make(const CIPSVWorkshop &workshop);

    QGeoCoordinate coordinate() const override { return m_coordinate; }
    std::optional<QString> title() const override { return m_workshop.name; }
    std::optional<QString> subtitle() const override { return m_workshop.address; }
    const CIPSVWorkshop &workshop() const { return m_workshop; }

private:
    WorkshopAnnotation(CIPSVWorkshop workshop, QGeoCoordinate coordinate)
        : m_workshop(std::move(workshop)), m_coordinate(coordinate)
    {
    }
    CIPSVWorkshop m_workshop;
    QGeoCoordinate m_coordinate;
};

} // namespace ck
