#include "ClaimKit/model/Coverage.h"

#include "ClaimKit/model/ModelJSON.h"
#include "ClaimKit/model/Risc.h"

namespace ck {

namespace {

QStringList split(const QVariant &stored)
{
    if (!stored.isValid())
        return {};
    return stored.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

std::optional<qint64> Coverage::ranking() const
{
    const QVariant stored = value(QStringLiteral("ranking"));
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
        joined += QString(*text).remove(QLatin1Char(',')) + QLatin1Char(',');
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
    if (!name)
        return modeljson::missingKey(nameKey);

    std::shared_ptr<Coverage> coverage;
    for (const auto &candidate : risc->allCoverages()) {
        if (candidate->productCoverageName() == *name) {
            coverage = candidate;
            break;
        }
    }
    if (!coverage) {
        coverage = create(context);
        coverage->setValue(QStringLiteral("productCoverageName"), *name);
        risc->addCoverage(coverage);
    }

    auto text = [&](const char *attribute, K key) {
        coverage->setValue(QString::fromLatin1(attribute), modeljson::stringOrEmpty(json, rawValue(key)));
    };
    text("insuranceSumCode", K::InsuranceSumCode);
    text("insuranceSumDescription", K::InsuranceSumDescription);
    text("deductableCode", K::DeductableCode);
    text("deductableDescription", K::DeductableDescription);
    text("annualPremium", K::AnnualPremium);

    if (!coverage->ranking()) {
        if (const auto ranking = modeljson::wholeNumber(json, rawValue(K::Ranking)))
            coverage->setValue(QStringLiteral("ranking"), *ranking);
    }
    if (const auto scope = modeljson::arrayOfObjects(json, rawValue(K::ScopeListDictionary)))
        coverage->setValue(QStringLiteral("scopeListString"), joinedDescriptions(*scope));
    if (const auto extended = modeljson::arrayOfObjects(json, rawValue(K::ExtendedDescriptionsDictionary)))
        coverage->setValue(QStringLiteral("extendedDescriptionsString"), joinedDescriptions(*extended));
    return std::nullopt;
}

} // namespace ck
