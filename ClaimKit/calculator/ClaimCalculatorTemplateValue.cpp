/*
 * Builds a template value from one JSON object. Each member is read into an optional first, and a
 * single test then decides whether the whole entry counts, so a half-filled value never leaves
 * here. The three depreciation numbers stay optional to the end and cannot make the entry fail.
 */
#include "ClaimKit/calculator/ClaimCalculatorTemplateValue.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

namespace ck {

std::optional<ClaimCalculatorTemplateValue> ClaimCalculatorTemplateValue::fromJson(const QJsonObject &json)
{
    using K = JSONKeys;
    using namespace guidejson;
    const auto id = text(json, K::id);
    const auto lookupId = text(json, K::lookupId);
    const auto domainCategoryId = text(json, K::domainCategoryId);
    const auto code = text(json, K::code);
    const auto name = text(json, K::name);
    const auto isEnabled = boolean(json, K::isEnabled);
    const auto sequence = integer(json, K::sequence);
    // The amount sits one level down, as {"maxAmount": {"value": "500"}}. When the member is
    // absent or no object, the result is empty and the test below rejects the entry.
    const QJsonValue maxAmountObject = json.value(QLatin1String(K::maxAmount));
    const auto maxAmount = maxAmountObject.isObject() ? text(maxAmountObject.toObject(), QStringLiteral("value")) : std::nullopt;
    const auto isCovered = boolean(json, K::isCovered);
    const auto allowAge = boolean(json, K::allowAge);
    const auto allowQuantity = boolean(json, K::allowQuantity);
    const auto context = text(json, K::context);
    const auto allowDescription = boolean(json, K::allowDescription);
    const auto maxDurationSource = text(json, K::maxDurationSource);
    const auto maxDurationContext = text(json, K::maxDurationContext);
    // This tests presence, not content: an isEnabled of false or a sequence of 0 was read and
    // passes.
    if (!id || !lookupId || !domainCategoryId || !code || !name || !isEnabled || !sequence || !maxAmount || !isCovered
        || !allowAge || !allowQuantity || !context || !allowDescription || !maxDurationSource || !maxDurationContext)
        return std::nullopt;
    // Values are matched to fields by position, so this list must follow the struct's declaration
    // order. Two neighbouring texts or flags put the wrong way round would still compile.
    return ClaimCalculatorTemplateValue{*id,
                                        *lookupId,
                                        *domainCategoryId,
                                        *code,
                                        *name,
                                        *isEnabled,
                                        *sequence,
                                        *maxAmount,
                                        *isCovered,
                                        *allowAge,
                                        *allowQuantity,
                                        *context,
                                        *allowDescription,
                                        *maxDurationSource,
                                        *maxDurationContext,
                                        integer(json, K::depreciationStart),
                                        integer(json, K::depreciationPercentYearly),
                                        integer(json, K::depreciationMax)};
}

} // namespace ck
