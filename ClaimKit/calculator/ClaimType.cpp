/*
 * Reads a claim type from JSON, testing for presence only, so a code of 0 is accepted like any
 * other integer.
 */
#include "ClaimKit/calculator/ClaimType.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

namespace ck {

std::optional<ClaimType> ClaimType::fromJson(const QJsonObject &json)
{
    const auto code = guidejson::integer(json, JSONKeys::claimTypeCode);
    const auto name = guidejson::text(json, JSONKeys::claimTypeName);
    if (!code || !name)
        return std::nullopt;
    return ClaimType{*code, *name};
}

} // namespace ck
