#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

// The claim type a calculator belongs to, as the back end sends it.
struct ClaimType {
    struct JSONKeys {
        static constexpr char claimTypeCode[] = "code";
        static constexpr char claimTypeName[] = "name";
    };

    qint64 code = 0;
    QString name;

    // Nothing when "code" is no integer or "name" no text.
    static std::optional<ClaimType> fromJson(const QJsonObject &json);
};

} // namespace ck
