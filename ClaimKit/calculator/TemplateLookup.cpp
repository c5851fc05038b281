/*
 * Reads a template's look-up from JSON, all or nothing.
 */
#include "ClaimKit/calculator/TemplateLookup.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

namespace ck {

std::optional<TemplateLookup> TemplateLookup::fromJson(const QJsonObject &json)
{
    const auto dataType = guidejson::integer(json, JSONKeys::dataType);
    const auto id = guidejson::text(json, JSONKeys::id);
    const auto domainCategoryId = guidejson::text(json, JSONKeys::domainCategoryId);
    const auto isEnabled = guidejson::boolean(json, JSONKeys::isEnabled);
    // The optionals are tested, not their contents, so a look-up with isEnabled false or dataType
    // 0 is still returned.
    if (!dataType || !id || !domainCategoryId || !isEnabled)
        return std::nullopt;
    return TemplateLookup{*dataType, *id, *domainCategoryId, *isEnabled};
}

} // namespace ck
