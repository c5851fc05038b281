#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

// One channel in which a calculator template is shown; the app's channel is "RozOriz".
struct TemplateColumnAvailability {
    struct JSONKeys {
        static constexpr char availibilityId[] = "availibilityId";
        static constexpr char name[] = "name";
        static constexpr char description[] = "description";
    };

    QString availibilityId;
    QString name;
    QString description;

    // Nothing when one of the three texts is missing or of another type.
    static std::optional<TemplateColumnAvailability> fromJson(const QJsonObject &json);
};

} // namespace ck
