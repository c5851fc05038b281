#pragma once

#include "ClaimKit/model/RawValueEnum.h"

#include <QImage>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

// One answer alternative of a question: what is shown (label, picture) and what is recorded (value).
struct ProcessguideAnswer {
    enum class JSONKey { code, sequence, label, value, isFavourite, image };

    QString code;
    qint64 sequence = 0;
    QString label;
    QString value;
    std::optional<bool> isFavourite;
    std::optional<QImage> image;

    // Nothing when "code", "label" or "value" is not a JSON string or "sequence" not a number. A
    // picture that does not decode leaves only the image absent.
    static std::optional<ProcessguideAnswer> fromJson(const QJsonObject &json);
    // Base64 text (characters outside the alphabet skipped) of a PNG or JPEG picture of at most
    // kMaximumImagePixels; anything else gives nothing.
    static std::optional<QImage> decodedImage(const QString &base64);

    static constexpr qint64 kMaximumImagePixels = 4096LL * 4096LL;
};

template <>
struct RawValues<ProcessguideAnswer::JSONKey> {
    using K = ProcessguideAnswer::JSONKey;
    static constexpr std::array<std::pair<K, const char *>, 6> table{{
        {K::code, "code"}, {K::sequence, "sequence"}, {K::label, "label"}, {K::value, "value"},
        {K::isFavourite, "isFavourite"}, {K::image, "image"},
    }};
};

} // namespace ck
