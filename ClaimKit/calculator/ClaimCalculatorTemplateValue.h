#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

// One item a calculator template offers for its field or column (an entry of a drop-down list). Its
// code, name, id and sequence become an answer alternative; the other fields are kept as the back
// end sends them.
struct ClaimCalculatorTemplateValue {
    struct JSONKeys {
        static constexpr char id[] = "id";
        static constexpr char lookupId[] = "lookupId";
        static constexpr char domainCategoryId[] = "domainCategoryId";
        static constexpr char code[] = "code";
        static constexpr char name[] = "name";
        static constexpr char isEnabled[] = "isEnabled";
        static constexpr char sequence[] = "sequence";
        static constexpr char maxAmount[] = "maxAmount";
        static constexpr char isCovered[] = "isCovered";
        static constexpr char allowAge[] = "allowAge";
        static constexpr char allowQuantity[] = "allowQuantity";
        static constexpr char context[] = "context";
        static constexpr char allowDescription[] = "allowDescription";
        static constexpr char maxDurationSource[] = "maxDurationSource";
        static constexpr char maxDurationContext[] = "maxDurationContext";
        static constexpr char depreciationStart[] = "depreciationStart";
        static constexpr char depreciationPercentYearly[] = "depreciationPercentYearly";
        static constexpr char depreciationMax[] = "depreciationMax";
    };

    QString id;
    QString lookupId;
    QString domainCategoryId;
    QString code;
    QString name;
    bool isEnabled = false;
    qint64 sequence = 0;
    QString maxAmount; // the "value" text of the "maxAmount" object
    bool isCovered = false;
    bool allowAge = false;
    bool allowQuantity = false;
    QString context;
    bool allowDescription = false;
    QString maxDurationSource;
    QString maxDurationContext;
    std::optional<qint64> depreciationStart;
    std::optional<qint64> depreciationPercentYearly;
    std::optional<qint64> depreciationMax;

    // Nothing when one of the fifteen required members is missing or of another type.
    static std::optional<ClaimCalculatorTemplateValue> fromJson(const QJsonObject &json);
};

} // namespace ck
