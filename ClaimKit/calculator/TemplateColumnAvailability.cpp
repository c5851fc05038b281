/*
 * Reads one availability entry from JSON, all or nothing.
 */
#include "ClaimKit/calculator/TemplateColumnAvailability.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

namespace ck {

std::optional<TemplateColumnAvailability> TemplateColumnAvailability::fromJson(const QJsonObject &json)
{
    const auto availibilityId = guidejson::text(json, JSONKeys::availibilityId);
    const auto name = guidejson::text(json, JSONKeys::name);
    const auto description = guidejson::text(json, JSONKeys::description);
    if (!availibilityId || !name || !description)
        return std::nullopt;
    // Filled by position: the three texts share one type, so a changed field order in the struct
    // would compile and mix them up.
    return TemplateColumnAvailability{*availibilityId, *name, *description};
}

} // namespace ck
