#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

// The look-up a calculator template names, kept as the back end sends it.
struct TemplateLookup {
    struct JSONKeys {
        static constexpr char dataType[] = "dataType";
        static constexpr char id[] = "id";
        static constexpr char isEnabled[] = "isEnabled";
        static constexpr char domainCategoryId[] = "domainCategoryId";
    };

    qint64 dataType = 0;
    QString id;
    QString domainCategoryId;
    bool isEnabled = false;

    // Nothing when one of the four members is missing or of another type.
    static std::optional<TemplateLookup> fromJson(const QJsonObject &json);
};

} // namespace ck
