/*
 * Imports the covers of a risk from JSON and reads their stored values back.
 * insertOrUpdateCoverageFrom looks for a cover of the same name within the risc, creates and
 * attaches one if there is none, and then writes the values. Description lists are stored as one
 * string, put together by joinedDescriptions and taken apart by split, so the two must agree on
 * the separator.
 */
#include "ClaimKit/model/Coverage.h"

#include "ClaimKit/model/ModelJSON.h"
#include "ClaimKit/model/Risc.h"

namespace ck {

namespace {

QStringList split(const QVariant &stored)
{
    if (!stored.isValid())
        return {};
    // joinedDescriptions ends every entry with a comma, so "A,B," has an empty last part. Skipping
    // empty parts leaves just "A" and "B".
    return stored.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

std::optional<qint64> Coverage::ranking() const
{
    const QVariant stored = value(QStringLiteral("ranking"));
    // An unset ranking is kept apart from rank 0; the import uses the difference to decide whether
    // it may store one.
    if (!stored.isValid())
        return std::nullopt;
    return stored.toLongLong();
}

std::optional<QString> Coverage::extendedDescriptionsString() const
{
    const QVariant stored = value(QStringLiteral("extendedDescriptionsString"));
    return stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
}

std::optional<QString> Coverage::scopeListString() const
{
    const QVariant stored = value(QStringLiteral("scopeListString"));
    return stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
}

std::shared_ptr<Risc> Coverage::risc() const
{
    return std::dynamic_pointer_cast<Risc>(object(QStringLiteral("risc")));
}

QStringList Coverage::extendedDescriptions() const
{
    return split(value(QStringLiteral("extendedDescriptionsString")));
}

QStringList Coverage::scopeListDescriptions() const
{
    return split(value(QStringLiteral("scopeListString")));
}

QString Coverage::joinedDescriptions(const QJsonArray &descriptions)
{
    QString joined(QStringLiteral(""));
    const QString key = rawValue(JSONKeys::DictionaryDescriptionValueKey);
    for (const QJsonValue &element : descriptions) {
        const auto text = modeljson::string(element.toObject(), key);
        if (!text)
            continue;
        // A comma inside a text would split it in two when read back. "Glass, speil" is therefore
        // stored as "Glass speil," and stays one entry.
        if (text->contains(QLatin1Char(',')))
            joined += QString(*text).remove(QLatin1Char(','));
        else
            joined += *text;
        joined += QLatin1Char(',');
    }
    return joined;
}

std::optional<RequestError> Coverage::insertOrUpdateCoverageFrom(const QJsonObject &json,
                                                                 const std::shared_ptr<Risc> &risc,
                                                                 const ContextPtr &context)
{
    using K = JSONKeys;
    const QString nameKey = rawValue(K::ProductCoverageName);
    const auto name = modeljson::string(json, nameKey);
    // Returns before anything is changed, so JSON without a name leaves the risc and the context
    // as they were.
    if (!name)
        return modeljson::missingKey(nameKey);

    // The risk's coverage of that name; of several, the first in allCoverages() order (sorting
    // only when there are several: a risk's coverages have different names).
    std::shared_ptr<Coverage> coverage;
    int matches = 0;
    const QString nameAttribute = QStringLiteral("productCoverageName");
    for (const auto &object : risc->objects(QStringLiteral("coverages"))) {
        auto candidate = std::dynamic_pointer_cast<Coverage>(object);
        // The count goes up only for a cover of the right name, and only the first such cover is
        // kept. A count above one makes the loop below choose again in the sorted order.
        if (candidate && candidate->stringValue(nameAttribute) == *name && ++matches == 1)
            coverage = std::move(candidate);
    }
    if (matches > 1) {
        for (const auto &candidate : risc->allCoverages()) {
            if (candidate->productCoverageName() == *name) {
                coverage = candidate;
                break;
            }
        }
    }
    // The name is set and the cover attached to the risc because the search above goes by both;
    // without either, the next import would make another.
    if (!coverage) {
        coverage = create(context);
        coverage->setValue(QStringLiteral("productCoverageName"), *name);
        risc->addCoverage(coverage);
    }

    auto text = [&](const QString &attribute, K key) {
        // These five attributes are overwritten on every import, while the ranking and the two
        // lists below can keep what is stored.
        coverage->setValue(attribute, modeljson::stringOrEmpty(json, rawValue(key)));
    };
    text(QStringLiteral("insuranceSumCode"), K::InsuranceSumCode);
    text(QStringLiteral("insuranceSumDescription"), K::InsuranceSumDescription);
    text(QStringLiteral("deductableCode"), K::DeductableCode);
    text(QStringLiteral("deductableDescription"), K::DeductableDescription);
    text(QStringLiteral("annualPremium"), K::AnnualPremium);

    // The first ranking stored stays: with 3 stored, a later 5 is ignored. A cover still without
    // one can get it from a later import.
    if (!coverage->ranking()) {
        if (const auto ranking = modeljson::wholeNumber(json, rawValue(K::Ranking)))
            coverage->setValue(QStringLiteral("ranking"), *ranking);
    }
    // When the JSON gives no such array the stored text stays; otherwise it is replaced as a
    // whole, not merged.
    if (const auto scope = modeljson::arrayOfObjects(json, rawValue(K::ScopeListDictionary)))
        coverage->setValue(QStringLiteral("scopeListString"), joinedDescriptions(*scope));
    if (const auto extended = modeljson::arrayOfObjects(json, rawValue(K::ExtendedDescriptionsDictionary)))
        coverage->setValue(QStringLiteral("extendedDescriptionsString"), joinedDescriptions(*extended));
    return std::nullopt;
}

} // namespace ck
